#include "ui/TrayIcon.h"

#include "ui/Application.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

constexpr wchar_t kTrayClass[] = L"SnimarTrayIcon";
constexpr UINT kIconId = 1;
constexpr UINT kTrayCallback = WM_APP + 1;

MouseEvent EventOf(UINT mouseMessage) noexcept {
    switch (mouseMessage) {
        case WM_LBUTTONDOWN: return MouseEvent::LeftDown;
        case WM_LBUTTONUP: return MouseEvent::LeftUp;
        case WM_LBUTTONDBLCLK: return MouseEvent::LeftDoubleClick;
        default: return MouseEvent::Other;
    }
}

}  // namespace

LRESULT CALLBACK TrayIcon::Native::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* icon = reinterpret_cast<TrayIcon*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (icon) {
        if (message == kTrayCallback && wParam == kIconId) {
            App().Dispatch([&] { icon->OnMouse(EventOf(LOWORD(lParam))); });
            return 0;
        }
        if (message == win32::TaskbarCreatedMessage() && message != 0) {
            App().Dispatch([&] { icon->AreaChanged(); });
            return 0;
        }
        if (message == WM_QUERYENDSESSION) return TRUE;
        if (message == WM_ENDSESSION && wParam) {
            icon->native_->Call(NIM_DELETE);
            return 0;
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool TrayIcon::Native::Call(DWORD command) const noexcept {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window.get();
    data.uID = kIconId;
    if (command == NIM_ADD) {
        data.uFlags = NIF_MESSAGE | NIF_ICON;
        data.uCallbackMessage = kTrayCallback;
        data.hIcon = icon;
        if (!tip.empty()) {
            data.uFlags |= NIF_TIP;
            tip.copy(reinterpret_cast<char16_t*>(data.szTip), std::size(data.szTip) - 1);
        }
    }
    return ::Shell_NotifyIconW(command, &data) != FALSE;
}

TrayIcon::TrayIcon() : native_(std::make_unique<Native>()) {
    static const ATOM atom = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof(cls);
        cls.style = CS_DBLCLKS;
        cls.lpfnWndProc = Native::Proc;
        cls.hInstance = win32::Instance();
        cls.lpszClassName = kTrayClass;
        return ::RegisterClassExW(&cls);
    }();
    if (!atom) win32::ThrowLastError(base::Failure::WindowClassNotRegistered);
    // A hidden top-level window, not a message-only one: those miss the TaskbarCreated broadcast.
    native_->window.reset(::CreateWindowExW(0, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                            nullptr, win32::Instance(), this));
    if (!native_->window) win32::ThrowLastError(base::Failure::TrayWindowNotCreated);
    native_->icon = static_cast<HICON>(::LoadImageW(win32::Instance(), L"MAINICON", IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXSMICON),
                                                    ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    // The tip holds 127 characters and its terminating zero.
    native_->tip = App().Title().substr(0, 127);
}

TrayIcon::~TrayIcon() {
    native_->Call(NIM_DELETE);
    ::SetWindowLongPtrW(native_->window.get(), GWLP_USERDATA, 0);
}

// No notification area yet is no failure: the icon comes with the taskbar.
void TrayIcon::Add() { native_->Call(NIM_ADD); }

bool TrayIcon::Withdraw() noexcept { return native_->Call(NIM_DELETE); }

void TrayIcon::AddAgain() {
    // Windows has dropped the icon with the old taskbar; Wine still holds it and would refuse a
    // second add. Removing first makes the add work on both.
    native_->Call(NIM_DELETE);
    native_->Call(NIM_ADD);
}

// The taskbar's notification area always comes back when Explorer restarts ("TaskbarCreated"),
// so a window hidden behind the icon is never lost.
bool TrayIcon::AreaPresent() const { return true; }

}  // namespace ui
