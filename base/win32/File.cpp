#include "base/File.h"

#include <algorithm>

#include "base/FreeName.h"
#include "base/win32/Kernel.h"

namespace base {

struct NewFile::Native {
    win32::OwnedHandle file;
    std::u16string name;
    std::u16string path;  // full, as the user should read it in a message
    bool deletedOnClose = false;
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
    throw Error(Failure::FileNotWritten, {path}, {code, win32::SystemMessage(code)});
}

// The file goes when its last handle closes, whoever closes it: the system does when the
// process ends.
bool SetDeleteOnClose(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

}  // namespace

NewFile::NewFile(const Names& names, int count) : native_(std::make_unique<Native>()) {
    DWORD code = 0;
    const NameTried how = TryNames(1, count, [&](int n) {
        native_->name = names(n);
        const std::wstring wide = win32::Wide(native_->name);
        native_->path = FullPathOf(wide);
        // CREATE_NEW: a screenshot already there is never overwritten. DELETE: for the mark.
        native_->file.reset(win32::NullIfInvalid(
            ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
        if (native_->file) return NameTried::Done;
        code = ::GetLastError();
        const bool taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        return taken ? NameTried::Taken : NameTried::Failed;
    });
    if (how != NameTried::Done) {
        ThrowNotCreated(how, native_->path, {code, win32::SystemMessage(code)});
    }
    // Until kept, so that a process ended during the write leaves nothing. Where the file system
    // refuses the mark, the destructor still deletes a file not kept.
    native_->deletedOnClose = SetDeleteOnClose(native_->file.get(), true);
}

NewFile::~NewFile() {
    if (!native_->file) return;
    // Not kept: a write failed, and nothing half-written may stay behind.
    native_->file.reset();
    if (!native_->deletedOnClose) ::DeleteFileW(win32::Wide(native_->path).c_str());
}

std::size_t NewFile::WriteSome(std::span<const std::byte> bytes) {
    DWORD written = 0;
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(native_->file.get(), bytes.data(), asked, &written, nullptr)) {
        ThrowWriteError(native_->path, ::GetLastError());
    }
    return written;
}

void NewFile::ThrowDiskFull() const { ThrowWriteError(native_->path, ERROR_DISK_FULL); }

std::u16string NewFile::Keep() {
    if (native_->deletedOnClose && !SetDeleteOnClose(native_->file.get(), false)) {
        const DWORD code = ::GetLastError();
        native_->file.reset();  // and with it the file
        ThrowWriteError(native_->path, code);
    }
    if (!::CloseHandle(native_->file.release())) {
        const DWORD code = ::GetLastError();
        ::DeleteFileW(win32::Wide(native_->path).c_str());
        ThrowWriteError(native_->path, code);
    }
    return native_->name;
}

}  // namespace base
