#pragma once
// A new file written under a hidden name of the program's own in the folder, where the file system
// has no unnamed files, and linked under the first free name only when complete. The hidden name
// goes unless kept, also when SIGINT, SIGTERM or SIGHUP ends the program first; SIGKILL leaves it,
// never a shot's name on a part of a file.
#include <optional>
#include <string>

#include "base/posix/Draft.h"
#include "base/posix/RemovedOnSignal.h"

namespace posix {

class HiddenDraft : public Draft {
public:
    // Throws as NewFile does.
    HiddenDraft(const base::NewFile::Names& names, int count);
    ~HiddenDraft() override;
    HiddenDraft(const HiddenDraft&) = delete;
    HiddenDraft& operator=(const HiddenDraft&) = delete;

    std::u16string Keep() override;

private:
    int LinkAs(const char* fileName) override;
    int MoveOverPlaceholder(const char* fileName);
    void RemoveHidden();

    std::string hidden_;
    std::optional<RemovedOnSignal> removal_;
};

}  // namespace posix
