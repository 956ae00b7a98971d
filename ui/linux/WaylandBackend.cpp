// The component layer as a Wayland client: its windows, drawn by the raster; the shot by the
// compositor's copy, else the portal's picture.
#include "ui/linux/WaylandBackend.h"

#include "base/Text.h"
#include "ui/freedesktop/PortalScreen.h"
#include "ui/pixels/TrayPixels.h"
#include "ui/wayland/Client.h"
#include "ui/wayland/CompositorScreen.h"
#include "ui/wayland/ErrorBox.h"
#include "ui/wayland/FormWindow.h"
#include "ui/wayland/MemoryBitmap.h"
#include "ui/wayland/Natives.h"
#include "ui/wayland/Screen.h"

namespace ui {

namespace {

// Holds no state of its own: the connection is the shared one behind wayland::Client::Get(), and
// each native made here belongs to the caller.
class Wayland final : public Backend {
public:
    // Reaching for the client now makes a failed connection surface while the backend is being
    // chosen, when Chosen() can still catch base::Error and turn to X11.
    Wayland() { wayland::Client::Get(); }

    std::unique_ptr<Font::Native> OpenFont(std::u16string_view face, int pixelHeight) override {
        return std::make_unique<wayland::RasterFont>(raster::Face(base::ToUtf8(face), pixelHeight));
    }
    std::unique_ptr<Image::Native> MakeImage(const pixels::Pixels& picture) override {
        auto image = std::make_unique<wayland::RasterImage>();
        image->width = picture.width;
        image->height = picture.height;
        image->rgb.reserve(picture.argb.size());
        // Each pixel is laid over a background of 0 once, here, in the picture's own order, so the
        // image is stored without transparency.
        for (const std::uint32_t argb : picture.argb) image->rgb.push_back(pixels::Over(argb, 0));
        return image;
    }
    std::unique_ptr<Bitmap::Native> MakeBitmap(int width, int height) override {
        return std::make_unique<wayland::MemoryBitmap>(width, height);
    }
    std::unique_ptr<Form::Native> MakeForm(Form& form, const FormLayout& layout,
                                           const Form* mainForm) override {
        return std::make_unique<wayland::FormWindow>(form, layout, mainForm);
    }
    std::unique_ptr<WindowedControl::Native> MakeControl(WindowedControl& control, Form& owner,
                                                         ControlKind kind, base::Bounds box,
                                                         std::u16string_view text,
                                                         const Font& font) override {
        return std::make_unique<wayland::DrawnControl>(control, owner, kind, box, text, font);
    }

    int ScreenWidth() override { return wayland::ScreenPixels().width; }
    int ScreenHeight() override { return wayland::ScreenPixels().height; }
    int PixelsPerInch() override { return wayland::PixelsPerInch(); }
    std::unique_ptr<ScreenSource> SessionScreen() override {
        // ScreenPlace and DesktopLayout are passed uncalled, so the outputs can be asked about
        // when a source needs them rather than being fixed here.
        return wayland::CompositorScreen(wayland::ScreenPlace,
                                         freedesktop::PortalScreen(DesktopLayout));
    }
    // With false, a TrayIcon makes no docked window and depends on the status notifier item alone.
    bool CanDock() const noexcept override { return false; }
    // The tray icon calls this before its OnClick handler, so that the window the click brings
    // back may take the focus.
    void TakeActivationToken(const std::string& token) override {
        wayland::Client::Get().TakeActivationToken(token);
    }

    void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override {
        wayland::ShowErrorBox(caption, text);
    }

private:
    // Where the primary output lies among the desktop's outputs, as the portal is asked.
    static freedesktop::ScreenLayout DesktopLayout() {
        const base::Bounds place = wayland::ScreenPlace();
        // Either step may give nothing, the outputs or a layout made from them; both cases fall
        // through to the estimate below.
        if (const auto outputs = wayland::OutputsAt(place)) {
            if (const auto layout = freedesktop::LayoutOf(outputs->logical, outputs->primary)) {
                return *layout;
            }
        }
        // The desktop is taken to reach from 0,0 to the primary output's far corner: a place at
        // left 1920, top 0, sized 2560 by 1440, gives 4480 by 1440.
        return {place.left + place.width, place.top + place.height, place};
    }
};

}  // namespace

std::unique_ptr<Backend> WaylandBackend() { return std::make_unique<Wayland>(); }

}  // namespace ui
