#include "ui/wayland/Frame.h"

namespace wayland {

namespace {

std::uint32_t Byte(const std::byte* at, int i) noexcept {
    return std::to_integer<std::uint32_t>(at[i]);
}

// A 5- or 6-bit channel widened to 8 bits, its top bits repeated below.
std::uint32_t Widen(std::uint32_t value, int bits) noexcept {
    return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

}  // namespace

int BytesPerPixel(std::uint32_t format) noexcept {
    switch (format) {
        case shm::kArgb8888:
        case shm::kXrgb8888:
        case shm::kAbgr8888:
        case shm::kXbgr8888: return 4;
        case shm::kRgb888:
        case shm::kBgr888: return 3;
        case shm::kRgb565: return 2;
        default: return 0;
    }
}

std::uint32_t ReadRgb(std::uint32_t format, const std::byte* at) noexcept {
    // Little-endian words: the least significant channel comes first in memory.
    switch (format) {
        case shm::kArgb8888:
        case shm::kXrgb8888:
        case shm::kRgb888:  // B, G, R
            return Byte(at, 2) << 16 | Byte(at, 1) << 8 | Byte(at, 0);
        case shm::kAbgr8888:
        case shm::kXbgr8888:
        case shm::kBgr888:  // R, G, B
            return Byte(at, 0) << 16 | Byte(at, 1) << 8 | Byte(at, 2);
        case shm::kRgb565: {
            const std::uint32_t word = Byte(at, 0) | Byte(at, 1) << 8;
            return Widen(word >> 11, 5) << 16 | Widen(word >> 5 & 0x3F, 6) << 8 |
                   Widen(word & 0x1F, 5);
        }
        default: return 0;
    }
}

}  // namespace wayland
