/*
 * Turns a sink's partial writes into one complete write, or an exception.
 */
#include "base/ByteSink.h"

#include <algorithm>

#include "base/Error.h"

namespace base {

void WriteAll(ByteSink& sink, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const std::size_t stored = sink.WriteSome(bytes);
        if (stored == 0) {
            throw Error(Failure::DiskFull);
        }
        // Clamped, because an offset past the end is undefined for subspan.
        bytes = bytes.subspan(std::min(stored, bytes.size()));
    }
}

}  // namespace base
