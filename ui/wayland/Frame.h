#pragma once
// One frame the compositor copied into the program's shared memory: its rows as the compositor
// wrote them, and how to read them.
#include <cstddef>
#include <cstdint>
#include <span>

namespace wayland {

// The wl_shm formats the program reads: the two every compositor supports, their mirror images
// and the 24-bit and 16-bit ones. Each names its channels from the most significant bit of a
// little-endian word.
namespace shm {
constexpr std::uint32_t kArgb8888 = 0;
constexpr std::uint32_t kXrgb8888 = 1;
constexpr std::uint32_t Fourcc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 |
           static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d) << 24;
}
constexpr std::uint32_t kAbgr8888 = Fourcc('A', 'B', '2', '4');
constexpr std::uint32_t kXbgr8888 = Fourcc('X', 'B', '2', '4');
constexpr std::uint32_t kRgb888 = Fourcc('R', 'G', '2', '4');
constexpr std::uint32_t kBgr888 = Fourcc('B', 'G', '2', '4');
constexpr std::uint32_t kRgb565 = Fourcc('R', 'G', '1', '6');
}  // namespace shm

// Bytes a pixel of the format takes; 0 for one the program does not read.
int BytesPerPixel(std::uint32_t format) noexcept;

// The pixel at `at` as 0xRRGGBB. An output is opaque: alpha, where the format has it, is
// ignored.
std::uint32_t ReadRgb(std::uint32_t format, const std::byte* at) noexcept;

struct FrameView {
    std::span<const std::byte> bytes;  // height rows of stride bytes
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint32_t format = shm::kXrgb8888;
    bool yInvert = false;  // the rows are stored bottom first
    // How the picture lies in the buffer, as wl_output's transform says (0: as shown); the
    // buffer's sides are the output's mode, the picture's turned by a quarter where it says so.
    std::int32_t transform = 0;

    // The row that shows line y of the picture, top first.
    const std::byte* Row(int y) const noexcept {
        const int stored = yInvert ? height - 1 - y : y;
        return bytes.data() + static_cast<std::ptrdiff_t>(stored) * stride;
    }
};

}  // namespace wayland
