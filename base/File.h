#pragma once
// A new file that takes the first free one of a sequence of names, and only once it is complete:
// no file of another name is ever overwritten, and none of those names is left on a half-written
// file, whether a write fails or the program ends during one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/ByteSink.h"
#include "base/Error.h"

namespace base {

// Every name allowed is taken already.
class FileExists : public Error {
public:
    using Error::Error;
};

class NewFile : public ByteSink {
public:
    // The n-th name to try, n = 1, 2, …; all of them in one folder.
    using Names = std::function<std::u16string(int n)>;

    // A file meant for the first free one of names(1)…names(count). Throws FileExists when every
    // one is taken, base::Error when the file cannot be created.
    NewFile(const Names& names, int count);
    explicit NewFile(std::u16string_view name)
        : NewFile([name = std::u16string(name)](int) { return name; }, 1) {}
    ~NewFile() override;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    std::size_t WriteSome(std::span<const std::byte> bytes) override;
    // The file's write error, with the system's words for a full disk.
    [[noreturn]] void ThrowDiskFull() const override;
    // Closes the file and keeps it under the first name still free from the one chosen at
    // creation (another program may have taken that one meanwhile); returns the name. Unless
    // kept, the file is gone when this goes.
    std::u16string Keep();

    struct Native;

private:
    std::unique_ptr<Native> native_;
};

}  // namespace base
