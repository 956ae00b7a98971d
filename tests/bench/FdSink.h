#pragma once
// A file created and written plainly, as the floors write theirs: nothing around the writes.
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "base/ByteSink.h"
#include "base/Owned.h"

namespace bench {

inline void CloseFd(int fd) { ::close(fd); }

class FdSink : public base::ByteSink {
public:
    explicit FdSink(const char* path)
        : fd_(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (!fd_) throw std::runtime_error(std::string("cannot create ") + path);
    }
    std::size_t WriteSome(std::span<const std::byte> bytes) override {
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        return written > 0 ? static_cast<std::size_t>(written) : 0;
    }

private:
    base::Owned<int, CloseFd, -1> fd_;
};

}  // namespace bench
