#pragma once
// A new file written unnamed in its folder (Linux's O_TMPFILE) and linked under its name only when
// complete: nothing of it is visible before, and nothing stays however the program ends.
#include <memory>

#include "base/posix/Draft.h"

namespace posix {

class UnnamedDraft : public Draft {
public:
    // Meant for the first of the names free now. Null where the file system cannot hold an unnamed
    // file, or where it could not be linked later; throws as NewFile does.
    static std::unique_ptr<UnnamedDraft> Open(const base::NewFile::Names& names, int count);

    std::u16string Keep() override;

private:
    UnnamedDraft(const base::NewFile::Names& names, int count);
    int LinkAs(const char* fileName) override;

    // The kernel's view of this process's descriptors, checked to be /proc's own.
    OwnedDescriptor descriptors_;
};

}  // namespace posix
