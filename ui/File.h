#pragma once
// A file created only if no file of its name exists. Unless kept, it is deleted when this goes, so
// a failed write leaves nothing half-written behind.
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "capture/Bmp.h"
#include "ui/Error.h"

namespace ui {

// The name is taken already.
class FileExists : public Error {
public:
    using Error::Error;
};

class NewFile : public capture::ByteSink {
public:
    explicit NewFile(std::u16string_view name);
    ~NewFile() override;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    std::size_t WriteSome(std::span<const std::byte> bytes) override;
    // Closes the file and keeps it.
    void Keep();
    const std::u16string& FullPath() const noexcept { return path_; }

private:
    void* handle_;
    std::u16string path_;
};

}  // namespace ui
