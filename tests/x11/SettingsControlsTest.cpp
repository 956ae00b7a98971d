// The settings window's controls on X11: an edit takes Latin and Cyrillic typing, Backspace and
// the arrows; Tab moves on to the button, which Space presses. Keys are sent as the X server
// would deliver them, through the program's own loop and input method.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "base/Text.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/WindowedControl.h"
#include "ui/posix/EventLoop.h"
#include "ui/x11/Native.h"

namespace {

// Runs the loop until the condition holds, or for long enough that it never will: a busy machine
// under the sanitizers takes seconds for what takes milliseconds alone.
bool PumpUntil(const std::function<bool()>& done) {
    struct Limit : posix::Source {
        posix::Clock::time_point end = posix::Clock::now() + std::chrono::seconds(30);
        bool passed = false;
        std::optional<posix::Clock::time_point> Deadline() const override { return end; }
        void Dispatch() override { passed = posix::Clock::now() >= end; }
    } limit;
    posix::AddSource(limit);
    posix::RunUntil([&] { return done() || limit.passed; });
    posix::RemoveSource(limit);
    return done();
}

// Spare key codes of the test display given the key symbols the test types, the old mapping
// restored at the end.
class Keys {
public:
    explicit Keys(const std::vector<KeySym>& symbols) {
        Display* display = x11::X().display;
        XDisplayKeycodes(display, &min_, &max_);
        int perCode = 0;
        KeySym* map =
            XGetKeyboardMapping(display, static_cast<KeyCode>(min_), max_ - min_ + 1, &perCode);
        saved_.assign(map, map + static_cast<std::ptrdiff_t>(max_ - min_ + 1) * perCode);
        perCode_ = perCode;
        XFree(map);
        // The highest codes are the ones a keyboard leaves empty.
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const int code = max_ - static_cast<int>(i);
            KeySym row[] = {symbols[i], symbols[i]};
            XChangeKeyboardMapping(display, code, 2, row, 1);
            codes_.push_back(static_cast<KeyCode>(code));
        }
        XSync(display, False);
    }
    ~Keys() {
        Display* display = x11::X().display;
        XChangeKeyboardMapping(display, min_, perCode_, saved_.data(), max_ - min_ + 1);
        XSync(display, False);
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    KeyCode operator[](std::size_t i) const { return codes_[i]; }

private:
    int min_ = 0, max_ = 0, perCode_ = 0;
    std::vector<KeySym> saved_;
    std::vector<KeyCode> codes_;
};

void Press(::Window window, KeyCode code, unsigned state = 0) {
    const auto& x = x11::X();
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = x.display;
    event.xkey.window = window;
    event.xkey.root = x.root;
    event.xkey.time = CurrentTime;
    event.xkey.state = state;
    event.xkey.keycode = code;
    event.xkey.same_screen = True;
    XSendEvent(x.display, window, True, KeyPressMask, &event);
    XFlush(x.display);
}

TEST(SettingsControls, EditTakesTypingAndTabLeadsToTheButton) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X display";
    ui::App().Initialize();
    const ui::FormLayout formLayout{u"Настройки", 200, 80};
    ui::Form form(formLayout);
    ui::Edit edit(form, ui::EditLayout{{8, 8, 150, 21}});
    ui::Button button(form, ui::ButtonLayout{{8, 40, 75, 25}, u"OK"});
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.Show();
    const ::Window window = x11::WindowOf(form);

    const Keys keys(
        {XK_1, XK_2, XK_Cyrillic_zhe, XK_Cyrillic_ya, XK_BackSpace, XK_Left, XK_Tab, XK_space});
    for (const std::size_t i : {0u, 1u, 2u, 3u}) Press(window, keys[i]);
    EXPECT_TRUE(PumpUntil([&] { return edit.Text() == u"12жя"; })) << base::ToUtf8(edit.Text());
    Press(window, keys[4]);  // Backspace
    EXPECT_TRUE(PumpUntil([&] { return edit.Text() == u"12ж"; })) << base::ToUtf8(edit.Text());
    Press(window, keys[5]);  // Left: typing goes in before the last letter
    Press(window, keys[0]);
    EXPECT_TRUE(PumpUntil([&] { return edit.Text() == u"121ж"; })) << base::ToUtf8(edit.Text());

    Press(window, keys[6]);  // Tab: the button has the focus
    Press(window, keys[7]);  // Space presses it
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(edit.Text(), u"121ж");  // the space went to the button, not the edit
}

}  // namespace
