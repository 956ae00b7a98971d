// A form's events: the window procedure, painting, the mouse and the keyboard, timers, closing.
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

ShiftState CurrentShiftState() noexcept {
    return {(::GetKeyState(VK_SHIFT) & 0x8000) != 0, (::GetKeyState(VK_CONTROL) & 0x8000) != 0,
            (::GetKeyState(VK_MENU) & 0x8000) != 0};
}

}  // namespace

LRESULT CALLBACK Form::Native::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* native =
            static_cast<Form::Native*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native));
        native->window.reset(window);
    }
    auto* native = reinterpret_cast<Form::Native*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!native) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        native->window.release();
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return native->Handle(message, wParam, lParam);
}

WindowedControl* Form::Native::WindowedControlOf(HWND child) const noexcept {
    for (WindowedControl* control : windowed) {
        if (control->GetNative().window == child) return control;
    }
    return nullptr;
}

void Form::Native::Paint() {
    PAINTSTRUCT paint{};
    const HDC target = ::BeginPaint(window.get(), &paint);
    RECT client{};
    ::GetClientRect(window.get(), &client);
    // Drawn off screen first, so overlapping controls never flicker.
    const win32::OwnedDc buffer(::CreateCompatibleDC(target));
    const win32::OwnedBitmap pixels(::CreateCompatibleBitmap(target, client.right, client.bottom));
    if (buffer && pixels) {
        const win32::Selection selected(buffer.get(), pixels.get());
        PaintCanvas canvas(buffer.get());
        form.PaintClient(canvas, client.right, client.bottom);
        ::BitBlt(target, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
    }
    ::EndPaint(window.get(), &paint);
}

LRESULT Form::Native::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = window.get();
    const Application& app = App();
    switch (message) {
        case WM_ERASEBKGND: return 1;  // painting covers the whole client area
        case WM_PAINT: Paint(); return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd) {
                POINT at{};
                ::GetCursorPos(&at);
                ::ScreenToClient(hwnd, &at);
                const bool hand = form.CursorAt(at.x, at.y) == Cursor::Hand;
                ::SetCursor(::LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (form.controls_.Press(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                                     message == WM_LBUTTONDOWN ? MouseEvent::LeftDown
                                                               : MouseEvent::LeftDoubleClick)) {
                ::SetCapture(hwnd);  // the release may fall outside the window
            }
            return 0;
        case WM_LBUTTONUP:
            if (::GetCapture() == hwnd) ::ReleaseCapture();
            form.controls_.Release(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (form.OnKeyDown) {
                auto key = static_cast<KeyCode>(wParam);
                app.Dispatch([&] { form.OnKeyDown(key, CurrentShiftState()); });
                if (key == 0) return 0;
            }
            break;  // system keys keep their usual effect (Alt+F4 closes)
        case WM_TIMER:
            if (form.DeliverTick(reinterpret_cast<const Timer*>(wParam))) return 0;
            break;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (WindowedControl* control = WindowedControlOf(reinterpret_cast<HWND>(lParam))) {
                    app.Dispatch([control] { control->Command(); });
                    return 0;
                }
            }
            break;
        case WM_CTLCOLOREDIT: {
            const WindowedControl* control = WindowedControlOf(reinterpret_cast<HWND>(lParam));
            const auto colours = control ? control->Colours() : std::nullopt;
            if (!colours) break;
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, win32::ColourOf(colours->text));
            ::SetBkColor(dc, win32::ColourOf(colours->background));
            return reinterpret_cast<LRESULT>(
                ::GetSysColorBrush(win32::ColourIndex(colours->background)));
        }
        case WM_SIZE: form.SetMinimised(wParam == SIZE_MINIMIZED); break;
        case WM_SYSCOLORCHANGE: ::InvalidateRect(hwnd, nullptr, FALSE); break;
        case WM_SETTINGCHANGE: form.SettingsAnnounced(); break;
        case WM_CLOSE: form.Close(); return 0;
        case WM_DESTROY:
            if (form.IsMainForm()) ::PostQuitMessage(0);
            return 0;
        default:
            // A new taskbar may come with new settings (the shell restarted for them).
            if (message == win32::TaskbarCreatedMessage() && message != 0) form.SettingsAnnounced();
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace ui
