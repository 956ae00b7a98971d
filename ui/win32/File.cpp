#include "ui/File.h"

#include <algorithm>
#include <utility>

#include "ui/win32/Win32.h"

namespace ui {

namespace {

std::u16string FullPathOf(const std::wstring& name) {
    const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (!length) return win32::Utf16(name);
    std::wstring path(length, L'\0');
    path.resize(::GetFullPathNameW(name.c_str(), length, path.data(), nullptr));
    return win32::Utf16(path);
}

}  // namespace

NewFile::NewFile(std::u16string_view name) : handle_(INVALID_HANDLE_VALUE) {
    const std::wstring wide = win32::Wide(name);
    path_ = FullPathOf(wide);
    // CREATE_NEW: a screenshot already there is never overwritten.
    handle_ = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        const std::u16string message =
            u"Не удалось создать файл «" + path_ + u"». " + win32::SystemMessage(code);
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) throw FileExists(message);
        throw Error(message);
    }
}

NewFile::~NewFile() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    // Not kept: a write failed, and nothing half-written may stay behind.
    ::CloseHandle(handle_);
    const std::wstring path = win32::Wide(path_);
    ::DeleteFileW(path.c_str());
}

std::size_t NewFile::WriteSome(std::span<const std::byte> bytes) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(handle_, bytes.data(), asked, &written, nullptr)) {
        const DWORD code = ::GetLastError();
        throw Error(u"Не удалось записать файл «" + path_ + u"». " + win32::SystemMessage(code));
    }
    if (written == 0 && asked != 0) {
        // Stored nothing without a reason given: the disk is full.
        throw Error(u"Не удалось записать файл «" + path_ + u"». " +
                    win32::SystemMessage(ERROR_DISK_FULL));
    }
    return written;
}

void NewFile::Keep() {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!::CloseHandle(handle)) {
        const DWORD code = ::GetLastError();
        const std::wstring path = win32::Wide(path_);
        ::DeleteFileW(path.c_str());
        throw Error(u"Не удалось записать файл «" + path_ + u"». " + win32::SystemMessage(code));
    }
}

}  // namespace ui
