#pragma once
// A new file on its way to its name, as POSIX systems write it: the bytes go to an open file that
// no shot's name leads to, and Keep gives it the first free name once it is complete.
// UnnamedDraft and HiddenDraft differ only in what stands for the file until then.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/ByteSink.h"
#include "base/File.h"
#include "base/Owned.h"

namespace posix {

void CloseDescriptor(int descriptor);
using OwnedDescriptor = base::Owned<int, CloseDescriptor, -1>;

class Draft : public base::ByteSink {
public:
    ~Draft() override = default;
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    std::size_t WriteSome(std::span<const std::byte> bytes) override;
    [[noreturn]] void ThrowDiskFull() const override;
    // Closes the file and gives it the name chosen, or the first free one after it; returns it.
    virtual std::u16string Keep() = 0;

protected:
    // Opens the folder of the names and chooses the first name free now, as an exclusive create
    // would: write errors name it, and a name the system refuses is reported before anything is
    // written.
    Draft(const base::NewFile::Names& names, int count);

    // The file is written through this descriptor; its device and inode are kept.
    void Opened(int descriptor);
    // Gives the file the name chosen through link, which returns 0 or an errno value; a name
    // taken meanwhile gives the next one. Throws as the create would.
    void LinkUnderFreeName();
    // Makes a name of the folder lead to the file: 0 or an errno value (EEXIST: taken).
    virtual int LinkAs(const char* fileName) = 0;
    // Removes the name only while it still leads to the file this draft made.
    void RemoveIfOurs(const char* fileName) const;

    int Folder() const { return folder_.get(); }
    const struct stat& Made() const { return made_; }
    const std::string& FileName() const { return fileName_; }
    const std::u16string& WideName() const { return wideName_; }
    // Both name the file by the full path of the name chosen; EEXIST throws base::FileExists.
    [[noreturn]] void ThrowCreateError(int code) const;
    [[noreturn]] void ThrowWriteError(int code) const;

    OwnedDescriptor file_;

private:
    void Choose(int number);

    base::NewFile::Names names_;
    int count_;
    int number_ = 0;
    OwnedDescriptor folder_;
    struct stat made_ {};
    std::u16string wideName_;
    std::string name_;      // UTF-8, as the system takes it, with the folder as given
    std::string fileName_;  // the part after the folder
    std::u16string path_;   // absolute, as the user should read it in a message
};

// The unnamed way where the file system has it, the hidden name elsewhere.
std::unique_ptr<Draft> OpenDraft(const base::NewFile::Names& names, int count);

}  // namespace posix
