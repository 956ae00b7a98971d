#pragma once
// Where written bytes go (a file, or memory in the tests).
#include <cstddef>
#include <span>

namespace base {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // May store fewer bytes than asked; returns how many it stored.
    virtual std::size_t WriteSome(std::span<const std::byte> bytes) = 0;
};

// Repeats WriteSome as long as each attempt stores something; an attempt that stores nothing
// throws base::Error.
void WriteAll(ByteSink& sink, std::span<const std::byte> bytes);

}  // namespace base
