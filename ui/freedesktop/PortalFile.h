#pragma once
// The file the desktop's portal hands over, to be read once and deleted: its path comes from
// another program, so nothing on the way is trusted. Nothing here needs a display.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Owned.h"

namespace freedesktop {

void CloseFd(int fd) noexcept;
using OwnedFd = base::Owned<int, CloseFd, -1>;

// How the folders on the way are opened: with openat2(2) at once, or one by one where the kernel
// lacks it (tests try both).
enum class PathWalk { Kernel, Stepwise };

// One such file, from opening to deleting; every step throws base::Error naming the path, and
// deletes nothing, when it refuses.
class PortalFile {
public:
    // Opens the file at the absolute `path`, refusing a symbolic link anywhere on the path, a file
    // that is not a regular one, not the user's, or longer than `most` bytes. Never waits on a
    // FIFO or a device.
    PortalFile(std::string path, std::uint64_t most, PathWalk walk = PathWalk::Kernel);

    // All of it; refused when it has changed size since it was opened.
    std::vector<std::byte> Read() const;
    // Deletes the file opened, refusing when its name has come to mean another one since (a
    // name gone already is no refusal).
    void Remove() const;

private:
    std::string path_;
    std::string name_;
    OwnedFd folder_;
    OwnedFd file_;
    std::uint64_t size_ = 0;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

// The bytes of the file at `path`, which is then deleted: the three steps above.
std::vector<std::byte> TakePortalFile(const std::string& path, std::uint64_t most,
                                      PathWalk walk = PathWalk::Kernel);

}  // namespace freedesktop
