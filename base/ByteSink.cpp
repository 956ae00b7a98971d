#include "base/ByteSink.h"

#include <algorithm>

#include "base/Error.h"

namespace base {

void ByteSink::ThrowDiskFull() const { throw Error(Failure::DiskFull); }

void WriteAll(ByteSink& sink, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const std::size_t stored = sink.WriteSome(bytes);
        // Stored nothing without a reason given: the disk is full.
        if (stored == 0) sink.ThrowDiskFull();
        bytes = bytes.subspan(std::min(stored, bytes.size()));
    }
}

}  // namespace base
