#include "ui/Form.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/FormIcon.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {

constexpr wchar_t kFormClass[] = L"SnimarForm";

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
        cls.lpfnWndProc = Form::Native::Proc;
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

}  // namespace

HWND WindowOf(const Form& form) noexcept { return form.GetNative().window.get(); }

void Form::NativeDeleter::operator()(Native* native) const noexcept { delete native; }

std::unique_ptr<Form::Native, Form::NativeDeleter> Form::CreateNative(const FormLayout& layout,
                                                                      const Form* mainForm) {
    RegisterFormClass();
    std::unique_ptr<Native, NativeDeleter> made(new Native(*this));

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = !mainForm && App().MainFormOnTaskBar() ? WS_EX_APPWINDOW : 0;
    RECT frame{0, 0, scale_(layout.clientWidth), scale_(layout.clientHeight)};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const std::wstring caption = win32::Wide(layout.caption);
    // An owner, not a parent: the other forms stay top-level windows that belong to the main one.
    const HWND owner = mainForm ? WindowOf(*mainForm) : nullptr;
    // The window procedure takes the new window into the native part as soon as it exists.
    if (!::CreateWindowExW(exStyle, kFormClass, caption.c_str(), style, CW_USEDEFAULT,
                           CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner,
                           nullptr, win32::Instance(), made.get())) {
        win32::ThrowLastError(base::Failure::WindowNotCreated);
    }

    const int smallSize = ::GetSystemMetrics(SM_CXSMICON);
    const std::u16string_view icon = FormIcon(layout.icon, smallSize);
    if (!layout.icon.empty()) {
        // The form's own icon, at its own size, serves the title bar, the taskbar and the task
        // switcher alike; where it does not fit, the application icon at the sizes asked.
        const bool own = icon == layout.icon;
        const HICON small = LoadIconSized(icon, own ? 0 : smallSize);
        const HICON big = own ? small : LoadIconSized(icon, ::GetSystemMetrics(SM_CXICON));
        const HWND window = made->window.get();
        ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    }
    return made;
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

void Form::Native::Invalidate(base::Bounds box) const noexcept {
    if (!window) return;
    const RECT rect{box.left, box.top, box.left + box.width, box.top + box.height};
    ::InvalidateRect(window.get(), &rect, FALSE);
}

}  // namespace ui
