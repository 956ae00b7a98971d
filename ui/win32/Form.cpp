#include "ui/Form.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/FormIcon.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

constexpr wchar_t kFormClass[] = L"SnimarForm";

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

HICON LoadIconSized(std::u16string_view name, int size) {
    const std::wstring wide = win32::Wide(name);
    // Shared: the system keeps resource icons for the process's lifetime.
    return static_cast<HICON>(
        ::LoadImageW(win32::Instance(), wide.c_str(), IMAGE_ICON, size, size, LR_SHARED));
}

void RegisterFormClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof(cls);
        cls.style = CS_DBLCLKS;  // the second press of a double click must not count as a press
        cls.lpfnWndProc = FormProc;
        cls.hInstance = win32::Instance();
        // The application icon at the system's sizes, each from the icon's nearest own size.
        cls.hIcon = LoadIconSized(kApplicationIcon, ::GetSystemMetrics(SM_CXICON));
        cls.hIconSm = LoadIconSized(kApplicationIcon, ::GetSystemMetrics(SM_CXSMICON));
        cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        cls.lpszClassName = kFormClass;
        return ::RegisterClassExW(&cls);
    }();
    if (!atom) win32::ThrowLastError(base::Failure::WindowClassNotRegistered);
}

ShiftState CurrentShiftState() noexcept {
    return {(::GetKeyState(VK_SHIFT) & 0x8000) != 0, (::GetKeyState(VK_CONTROL) & 0x8000) != 0,
            (::GetKeyState(VK_MENU) & 0x8000) != 0};
}

}  // namespace

HWND WindowOf(const Form& form) noexcept { return form.GetNative().window.get(); }

Form::Form(const FormLayout& layout)
    : native_(std::make_unique<Native>(*this)),
      scale_(ScaleFor(layout)),
      background_(layout.background) {
    RegisterFormClass();
    Application& app = App();
    const Form* mainForm = app.MainForm();

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = !mainForm && app.MainFormOnTaskBar() ? WS_EX_APPWINDOW : 0;
    RECT frame{0, 0, scale_(layout.clientWidth), scale_(layout.clientHeight)};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const std::wstring caption = win32::Wide(layout.caption);
    // An owner, not a parent: the other forms stay top-level windows that belong to the main one.
    const HWND owner = mainForm ? WindowOf(*mainForm) : nullptr;
    // The window procedure takes the new window into native_ as soon as it exists.
    if (!::CreateWindowExW(exStyle, kFormClass, caption.c_str(), style, CW_USEDEFAULT,
                           CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner,
                           nullptr, win32::Instance(), native_.get())) {
        win32::ThrowLastError(base::Failure::WindowNotCreated);
    }
    if (!mainForm) app.SetMainForm(this);  // the first form created is the main form

    const int smallSize = ::GetSystemMetrics(SM_CXSMICON);
    const std::u16string_view icon = FormIcon(layout.icon, smallSize);
    if (!layout.icon.empty()) {
        // The form's own icon, at its own size, serves the title bar, the taskbar and the task
        // switcher alike; where it does not fit, the application icon at the sizes asked.
        const bool own = icon == layout.icon;
        const HICON small = LoadIconSized(icon, own ? 0 : smallSize);
        const HICON big = own ? small : LoadIconSized(icon, ::GetSystemMetrics(SM_CXICON));
        ::SendMessageW(WindowOf(*this), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        ::SendMessageW(WindowOf(*this), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    }
}

Form::~Form() {
    if (App().MainForm() == this) App().SetMainForm(nullptr);
}

void Form::Show() {
    const HWND window = WindowOf(*this);
    // A minimised form comes back as it was: an owned one has no taskbar button to restore it by.
    ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(window);
}

void Form::Hide() { ::ShowWindow(WindowOf(*this), SW_HIDE); }

void Form::Minimize() { ::ShowWindow(WindowOf(*this), SW_MINIMIZE); }

bool Form::Visible() const { return ::IsWindowVisible(WindowOf(*this)) != FALSE; }

int Form::ClientWidth() const {
    RECT client{};
    ::GetClientRect(WindowOf(*this), &client);
    return client.right;
}

void Form::SetClientWidth(int width) {
    const HWND window = WindowOf(*this);
    RECT client{};
    ::GetClientRect(window, &client);
    RECT frame{0, 0, width, client.bottom};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Destroy() noexcept { ::DestroyWindow(WindowOf(*this)); }

void Form::Invalidate(base::Bounds box) const noexcept { native_->Invalidate(box); }

void Form::Add(WindowedControl& control) { native_->windowed.push_back(&control); }
void Form::Remove(const WindowedControl& control) noexcept {
    std::erase(native_->windowed, &control);
}
void Form::Add(Timer& timer) { native_->timers.push_back(&timer); }
void Form::Remove(const Timer& timer) noexcept { std::erase(native_->timers, &timer); }

WindowedControl* Form::Native::WindowedControlOf(HWND child) const noexcept {
    for (WindowedControl* control : windowed) {
        if (control->GetNative().window == child) return control;
    }
    return nullptr;
}

void Form::Native::Invalidate(base::Bounds box) const noexcept {
    if (!window) return;
    const RECT rect{box.left, box.top, box.left + box.width, box.top + box.height};
    ::InvalidateRect(window.get(), &rect, FALSE);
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
                const GraphicControl* control = form.controls_.At(at.x, at.y);
                const bool hand = control && control->GetCursor() == Cursor::Hand;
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
            for (Timer* timer : timers) {
                if (reinterpret_cast<UINT_PTR>(timer) == wParam) {
                    app.Dispatch([timer] { timer->Tick(); });
                    return 0;
                }
            }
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
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                minimised = true;
            } else if (std::exchange(minimised, false) && form.OnRestore) {
                app.Dispatch(form.OnRestore);
            }
            break;
        case WM_SYSCOLORCHANGE: ::InvalidateRect(hwnd, nullptr, FALSE); break;
        case WM_SETTINGCHANGE:
            if (form.IsMainForm()) app.Dispatch([&app] { app.SettingsChanged(); });
            break;
        case WM_CLOSE: form.Close(); return 0;
        case WM_DESTROY:
            if (form.IsMainForm()) ::PostQuitMessage(0);
            return 0;
        default:
            // A new taskbar may come with new settings (the shell restarted for them).
            if (message == win32::TaskbarCreatedMessage() && message != 0 && form.IsMainForm()) {
                app.Dispatch([&app] { app.SettingsChanged(); });
            }
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace ui
