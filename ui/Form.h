#pragma once
// A top-level window built from its layout. The first form created is the main form; every later
// one belongs to it (no taskbar button of its own, kept above it, minimised with it).
//
// Each window system supplies Form::Native and its deleter, CreateNative (the window; any but the
// main form's belongs to the main form's), Show, Hide, Minimize, Visible, ClientWidth,
// SetClientWidth, Destroy, Invalidate and the windowed controls' Add and Remove. It paints through
// PaintClient, feeds the mouse to the graphic controls and reports the rest here: the cursor to
// show (CursorAt), the minimised state (SetMinimised), each timer's tick (DeliverTick), a close
// request (Close) and, where the system makes one, its announcement of changed settings
// (SettingsAnnounced).
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <functional>
#include <memory>
#include <vector>

#include "ui/GraphicControls.h"
#include "ui/Keys.h"
#include "ui/Layout.h"
#include "ui/LayoutScale.h"

namespace ui {

class Canvas;
class GraphicControl;
class WindowedControl;
class Timer;

class Form {
public:
    explicit Form(const FormLayout& layout);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Shows the form, or brings it to the front when it is shown already.
    void Show();
    void Hide();
    // Minimises the form: it keeps its place in the desktop's task list and comes back from
    // there. A hidden form goes there without being seen in between. Where the window manager
    // cannot minimise, the form stays as it is.
    void Minimize();
    // Shown, minimised or not.
    bool Visible() const;
    bool IsMainForm() const;

    // The topmost visible graphic control at a point of the client area, if any.
    GraphicControl* ControlAt(int x, int y) const noexcept { return controls_.At(x, y); }

    // The scaling this form's layout got on load; controls apply it to their design values.
    const LayoutScale& Scale() const noexcept { return scale_; }
    // The client area's width in pixels.
    int ClientWidth() const;

    // The user asked to close the form (its title bar's button, Alt+F4): closing the main form
    // ends the program; any other form only hides.
    void Close();

    // A key pressed while the form itself has the keyboard focus. Setting key to 0 stops the
    // system's own handling of it.
    std::function<void(KeyCode& key, ShiftState shift)> OnKeyDown;
    // The minimised form was brought back, by the user from the task list or by Show.
    std::function<void()> OnRestore;

    struct Native;
    Native& GetNative() const noexcept { return *native_; }
    struct NativeDeleter {
        void operator()(Native* native) const noexcept;
    };

private:
    friend class GraphicControl;
    friend class Label;
    friend class WindowedControl;
    friend class Timer;
    // The design's sizes scale with the text the form is drawn in, as the system sizes it.
    static LayoutScale ScaleFor(const FormLayout& layout);
    // The window of the layout; mainForm: the form it belongs to, none for the main form itself.
    std::unique_ptr<Native, NativeDeleter> CreateNative(const FormLayout& layout,
                                                        const Form* mainForm);
    // The client area, width × height, drawn onto the canvas: the background, then the
    // controls.
    void PaintClient(Canvas& canvas, int width, int height) const;
    // A visible text now takes this box of the client area. The design leaves a margin right of
    // its widest text; a scaled layout whose text comes out wider than the scaled client area
    // allows grows just enough to keep that margin (scaled), so no text is cut or touches the
    // edge. A form at the design's own scale stays as designed.
    void HoldText(base::Bounds text);
    void SetClientWidth(int width);
    // The pointer's shape over a point of the client area: that of the control under it.
    Cursor CursorAt(int x, int y) const noexcept;
    // The system says whether the form is minimised now. Coming back from minimised while shown
    // is a restore.
    void SetMinimised(bool minimised);
    // The system delivered a tick of one of this form's timers. False for a timer the form does
    // not hold (destroyed meanwhile, or none of ours).
    bool DeliverTick(const Timer* timer) const;
    // The system announced that the user's settings may have changed. Every top-level window may
    // hear it; the main form alone passes it on, so that each listener hears it once.
    void SettingsAnnounced() const;
    // Destroys the window, which ends the program's loop when it is the main form's.
    void Destroy() noexcept;
    // Marks a box of the client area to be drawn again.
    void Invalidate(base::Bounds box) const noexcept;
    void Add(GraphicControl& control);
    void Remove(const GraphicControl& control) noexcept;
    void Add(WindowedControl& control);
    void Remove(const WindowedControl& control) noexcept;
    void Add(Timer& timer);
    void Remove(const Timer& timer) noexcept;

    std::unique_ptr<Native, NativeDeleter> native_;
    LayoutScale scale_;
    SysColour background_;
    GraphicControls controls_;
    std::vector<Timer*> timers_;
    bool minimised_ = false;
};

}  // namespace ui
