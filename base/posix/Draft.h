#pragma once
// A new file on its way to its name, as POSIX systems write it: the bytes go to an open file that
// no shot's name leads to, and Keep gives it the first free name once it is complete. Until then
// the file is unnamed (Linux's O_TMPFILE): nothing of it is visible, and nothing stays however the
// program ends. Where the file system takes no unnamed file, it has a hidden name of the program's
// own instead, which goes unless kept, also when SIGINT, SIGTERM or SIGHUP ends the program first;
// SIGKILL leaves it, never a shot's name on a part of a file.
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "base/ByteSink.h"
#include "base/File.h"
#include "base/Owned.h"
#include "base/posix/RemovedOnSignal.h"

namespace posix {

void CloseDescriptor(int descriptor);
using OwnedDescriptor = base::Owned<int, CloseDescriptor, -1>;

// Unnamed where the file system and the kernel allow it, else hidden; or hidden in any case.
enum class Way { Unnamed, Hidden };

class Draft : public base::ByteSink {
public:
    // Opens the folder of the names and chooses the first of names(1)…names(count) free now, as an
    // exclusive create would: write errors name it, and a name the system refuses is reported
    // before anything is written. Throws as NewFile does.
    Draft(const base::NewFile::Names& names, int count, Way way = Way::Unnamed);
    ~Draft() override;
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    std::size_t WriteSome(std::span<const std::byte> bytes) override;
    [[noreturn]] void ThrowDiskFull() const override;
    // Closes the file and gives it the name chosen, or the first free one after it; returns it.
    std::u16string Keep();

    // The way taken: Unnamed may have fallen back to Hidden.
    Way Written() const { return hidden_.empty() ? Way::Unnamed : Way::Hidden; }

private:
    void Choose(int number);
    // Tries the names from the number given on through attempt, which returns 0 or an errno value
    // (EEXIST: taken). Throws as the create would.
    void TakeFreeName(int first, const std::function<int()>& attempt);
    void Opened(int descriptor);
    // False where the file system or the kernel has no unnamed file to link later.
    bool OpenUnnamed();
    void OpenHidden();
    // Gives the file the name chosen; a name taken meanwhile gives the next one. Throws as the
    // create would.
    void LinkUnderFreeName();
    // Makes the name lead to the file: 0 or an errno value (EEXIST: taken).
    int LinkAs(const char* fileName);
    void RemoveHidden();
    // Both name the file by the full path of the name chosen; EEXIST throws base::FileExists.
    [[noreturn]] void ThrowCreateError(int code) const;
    [[noreturn]] void ThrowWriteError(int code) const;

    base::NewFile::Names names_;
    int count_;
    int number_ = 0;
    OwnedDescriptor folder_;
    OwnedDescriptor file_;
    struct stat made_ {};
    // The kernel's view of this process's descriptors, checked to be /proc's own; unnamed only.
    OwnedDescriptor descriptors_;
    std::string hidden_;  // empty while unnamed
    std::optional<RemovedOnSignal> removal_;
    std::u16string wideName_;
    std::string name_;      // UTF-8, as the system takes it, with the folder as given
    std::string fileName_;  // the part after the folder
    std::u16string path_;   // absolute, as the user should read it in a message
};

}  // namespace posix
