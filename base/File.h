#pragma once
// A file created only if no file of its name exists. Unless kept, it is deleted when this goes, so
// a failed write leaves nothing half-written behind.
#include <memory>
#include <string>
#include <string_view>

#include "base/ByteSink.h"
#include "base/Error.h"

namespace base {

// The name is taken already.
class FileExists : public Error {
public:
    using Error::Error;
};

class NewFile : public ByteSink {
public:
    explicit NewFile(std::u16string_view name);
    ~NewFile() override;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    std::size_t WriteSome(std::span<const std::byte> bytes) override;
    // Closes the file and keeps it.
    void Keep();

    struct Native;

private:
    std::u16string path_;
    std::unique_ptr<Native> native_;
};

}  // namespace base
