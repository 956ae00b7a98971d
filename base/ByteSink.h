#pragma once
// Where written bytes go (a file, or memory in the tests).
#include <cstddef>
#include <span>

namespace base {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // May store fewer bytes than asked; returns how many it stored, 0 when none and the system gave
    // no reason.
    virtual std::size_t WriteSome(std::span<const std::byte> bytes) = 0;
    // What WriteAll throws for an attempt that stored nothing: base::Error of a full disk. A file
    // names itself and gives its system's words for it.
    [[noreturn]] virtual void ThrowDiskFull() const;
};

// Repeats WriteSome as long as each attempt stores something; an attempt that stores nothing
// throws the sink's ThrowDiskFull.
void WriteAll(ByteSink& sink, std::span<const std::byte> bytes);

}  // namespace base
