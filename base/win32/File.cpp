#include "base/File.h"

#include <algorithm>

#include "base/win32/Win32.h"

namespace base {

struct NewFile::Native {
    win32::OwnedHandle file;
};

namespace {

std::u16string FullPathOf(const std::wstring& name) {
    const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (!length) return win32::Utf16(name);
    std::wstring path(length, L'\0');
    path.resize(::GetFullPathNameW(name.c_str(), length, path.data(), nullptr));
    return win32::Utf16(path);
}

[[noreturn]] void ThrowWriteError(const std::u16string& path, DWORD code) {
    throw Error(u"Не удалось записать файл «" + path + u"». " + win32::SystemMessage(code));
}

}  // namespace

NewFile::NewFile(std::u16string_view name) : native_(std::make_unique<Native>()) {
    const std::wstring wide = win32::Wide(name);
    path_ = FullPathOf(wide);
    // CREATE_NEW: a screenshot already there is never overwritten.
    native_->file.reset(
        win32::NullIfInvalid(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!native_->file) {
        const DWORD code = ::GetLastError();
        const std::u16string message =
            u"Не удалось создать файл «" + path_ + u"». " + win32::SystemMessage(code);
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) throw FileExists(message);
        throw Error(message);
    }
}

NewFile::~NewFile() {
    if (!native_->file) return;
    // Not kept: a write failed, and nothing half-written may stay behind.
    native_->file.reset();
    ::DeleteFileW(win32::Wide(path_).c_str());
}

std::size_t NewFile::WriteSome(std::span<const std::byte> bytes) {
    DWORD written = 0;
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(native_->file.get(), bytes.data(), asked, &written, nullptr)) {
        ThrowWriteError(path_, ::GetLastError());
    }
    // Stored nothing without a reason given: the disk is full.
    if (written == 0 && asked != 0) ThrowWriteError(path_, ERROR_DISK_FULL);
    return written;
}

void NewFile::Keep() {
    if (!::CloseHandle(native_->file.release())) {
        const DWORD code = ::GetLastError();
        ::DeleteFileW(win32::Wide(path_).c_str());
        ThrowWriteError(path_, code);
    }
}

}  // namespace base
