#pragma once
// A new file on its way to its name, as POSIX systems write it: the bytes go to an open file, the
// name is settled by Keep. UnnamedDraft and NamedDraft differ only in when the file gets it.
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
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    std::size_t WriteSome(std::span<const std::byte> bytes) override;
    // Closes the file and gives it the name chosen, or the first free one after it; returns it.
    virtual std::u16string Keep() = 0;

protected:
    // Starts at the first name.
    Draft(const base::NewFile::Names& names, int count);

    // Moves on to the name of this number.
    void Choose(int number);
    int Number() const { return number_; }
    bool IsLastName() const { return number_ >= count_; }
    const std::string& Name() const { return name_; }
    const std::u16string& WideName() const { return wideName_; }
    // Both name the file by the full path of the name chosen; EEXIST throws base::FileExists.
    [[noreturn]] void ThrowCreateError(int code) const;
    [[noreturn]] void ThrowWriteError(int code) const;

    OwnedDescriptor file_;

private:
    base::NewFile::Names names_;
    int count_;
    int number_ = 0;
    std::u16string wideName_;
    std::string name_;     // UTF-8, as the system takes it
    std::u16string path_;  // absolute, as the user should read it in a message
};

// The unnamed way where the file system has it, the named one elsewhere.
std::unique_ptr<Draft> OpenDraft(const base::NewFile::Names& names, int count);

}  // namespace posix
