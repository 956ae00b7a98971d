#pragma once
// A new file created under the first free name at once, where the file system has no unnamed
// files: removed unless kept, also when SIGINT, SIGTERM or SIGHUP ends the program first.
#include <optional>

#include "base/posix/Draft.h"
#include "base/posix/RemovedOnSignal.h"

namespace posix {

class NamedDraft : public Draft {
public:
    // Throws as NewFile does.
    NamedDraft(const base::NewFile::Names& names, int count);
    ~NamedDraft() override;
    NamedDraft(const NamedDraft&) = delete;
    NamedDraft& operator=(const NamedDraft&) = delete;

    std::u16string Keep() override;

private:
    std::optional<RemovedOnSignal> removal_;
};

}  // namespace posix
