#include "ui/ScreenSource.h"

#include "ui/Bitmap.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

// The screen as GDI draws it, copied straight into the surface.
class GdiScreen final : public ScreenSource {
public:
    void CopyOnto(Bitmap& surface, base::Bounds destination) override {
        const win32::OwnedScreenDc screen = win32::ScreenDc();
        const win32::OwnedDc target(::CreateCompatibleDC(screen.get()));
        if (!target) win32::ThrowLastError(base::Failure::NoScreenAccess);
        const win32::Selection selected(target.get(), surface.GetNative().bitmap.get());
        if (!::StretchBlt(target.get(), destination.left, destination.top, destination.width,
                          destination.height, screen.get(), 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                          ::GetSystemMetrics(SM_CYSCREEN), SRCCOPY)) {
            win32::ThrowLastError(base::Failure::ScreenNotCopied);
        }
    }
};

}  // namespace

ScreenSource& ScreenSource::OfSession() {
    static GdiScreen screen;
    return screen;
}

}  // namespace ui
