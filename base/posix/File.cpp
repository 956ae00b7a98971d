/*
 * Passes a new file's writing and keeping on to the heap-held draft that posix::OpenDraft returns.
 */
#include "base/File.h"

#include "base/posix/Draft.h"

namespace base {

struct NewFile::Native {
    std::unique_ptr<posix::Draft> draft;
};

NewFile::NewFile(const Names& names, int count)
    : native_(std::make_unique<Native>(Native{posix::OpenDraft(names, count)})) {}

NewFile::NewFile(std::u16string_view name)
    : NewFile([name = std::u16string(name)](int) { return name; }, 1) {}

// Defaulted here, where Native is complete, as unique_ptr needs to delete it.
NewFile::~NewFile() = default;

std::size_t NewFile::WriteSome(std::span<const std::byte> bytes) {
    return native_->draft->WriteSome(bytes);
}

// The qualified name bypasses virtual dispatch.
void NewFile::ThrowDiskFull() const { native_->draft->Draft::ThrowDiskFull(); }

std::u16string NewFile::Keep() { return native_->draft->Keep(); }

}  // namespace base
