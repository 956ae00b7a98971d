// WriteBmp with any format (its frame capped at 1 MiB so no input allocates much), any colour
// table, any band size and a sink that stores as many bytes as the input says, sometimes none.
// Properties: either the writer throws base::Error (for a format the header refuses, a colour
// table of the wrong size, or a sink that stored nothing), or the bytes written are exactly
// BmpFileSize long, the headers' size fields agree with that length, and the colour table and
// every row arrive unchanged, each row asked for once, bottom row first. Also, for any size up to
// the largest int32, BmpFileSize equals the sum of its parts and BmpHeaders refuses exactly the
// files past 4 GiB.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "base/ByteSink.h"
#include "base/Error.h"
#include "capture/Bmp.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr std::array<std::uint16_t, 6> kDepths = {1, 4, 8, 16, 24, 32};
constexpr std::uint64_t kMaxFrameBytes = 1 << 20;

bool Supported(const capture::BmpFormat& format) {
    bool depth = false;
    for (const std::uint16_t d : kDepths) {
        depth = depth || format.bitsPerPixel == d;
    }
    const std::uint64_t maxColours = format.bitsPerPixel <= 8 ? 1u << format.bitsPerPixel : 0;
    return format.width > 0 && format.height > 0 && depth && format.colourCount <= maxColours;
}

// Bytes of a row: whole 32-bit words holding width * depth bits.
std::uint64_t RowBytes(const capture::BmpFormat& format) {
    const std::uint64_t bits = static_cast<std::uint64_t>(format.width) * format.bitsPerPixel;
    return (bits + 31) / 32 * 4;
}

std::uint32_t Le32(const std::vector<std::byte>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

// Row r's byte i: a pattern that differs between neighbouring rows and bytes.
std::byte PixelByte(std::size_t row, std::size_t i) {
    return static_cast<std::byte>((row * 31 + i * 7 + 1) & 0xFF);
}

class CheckedRows : public capture::RowSource {
public:
    explicit CheckedRows(std::size_t rowSize) : rowSize_(rowSize) {}
    void ReadRows(std::int32_t firstRowFromBottom, std::int32_t count,
                  std::span<std::byte> into) override {
        fuzz::Require(count > 0 && firstRowFromBottom == next_,
                      "rows are asked for bottom-up, each once");
        fuzz::Require(into.size() == static_cast<std::size_t>(count) * rowSize_,
                      "a band holds whole rows");
        for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r) {
            for (std::size_t i = 0; i < rowSize_; ++i) {
                into[r * rowSize_ + i] = PixelByte(static_cast<std::size_t>(next_) + r, i);
            }
        }
        next_ += count;
    }
    std::int32_t Given() const { return next_; }

private:
    std::size_t rowSize_;
    std::int32_t next_ = 0;
};

// Stores what the input allows at each call; once the input is used up, everything.
class StingySink : public base::ByteSink {
public:
    explicit StingySink(FuzzedDataProvider& input) : input_(input) {}
    std::size_t WriteSome(std::span<const std::byte> bytes) override {
        std::size_t n = bytes.size();
        if (input_.remaining_bytes() > 0) {
            const auto choice = input_.ConsumeIntegralInRange<std::size_t>(0, 255);
            n = choice == 255 ? bytes.size() : std::min<std::size_t>(choice * 97, bytes.size());
        }
        refused = refused || n == 0;
        written.insert(written.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
        return n;
    }
    std::vector<std::byte> written;
    bool refused = false;

private:
    FuzzedDataProvider& input_;
};

void CheckSizes(const capture::BmpFormat& format) {
    std::uint64_t size = 0;
    try {
        size = capture::BmpFileSize(format);
    } catch (const base::Error&) {
        fuzz::Require(!Supported(format), "BmpFileSize refuses only what cannot be written");
        return;
    }
    fuzz::Require(Supported(format), "BmpFileSize refuses what cannot be written");
    fuzz::Require(size == 54 + 4ull * format.colourCount +
                              RowBytes(format) * static_cast<std::uint64_t>(format.height),
                  "the file is headers, colour table and padded rows");
    try {
        const auto headers = capture::BmpHeaders(format);
        fuzz::Require(size <= std::numeric_limits<std::uint32_t>::max(),
                      "BmpHeaders refuses a file past 4 GiB");
        const std::vector<std::byte> bytes(headers.begin(), headers.end());
        fuzz::Require(Le32(bytes, 2) == size, "the file header holds the file size");
    } catch (const base::Error&) {
        fuzz::Require(size > std::numeric_limits<std::uint32_t>::max(),
                      "BmpHeaders refuses only a file past 4 GiB");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    capture::BmpFormat format{};
    if (input.ConsumeBool()) {
        // Any size at all: only the arithmetic, nothing is allocated.
        format.width = input.ConsumeIntegral<std::int32_t>();
        format.height = input.ConsumeIntegral<std::int32_t>();
        format.bitsPerPixel = input.ConsumeBool() ? input.PickValueInArray(kDepths)
                                                  : input.ConsumeIntegral<std::uint16_t>();
        format.colourCount = input.ConsumeIntegral<std::uint32_t>();
        CheckSizes(format);
        return 0;
    }
    format.width = input.ConsumeIntegralInRange<std::int32_t>(-1, 1100);
    format.height = input.ConsumeIntegralInRange<std::int32_t>(-1, 300);
    format.bitsPerPixel = input.ConsumeBool() ? input.PickValueInArray(kDepths)
                                              : input.ConsumeIntegralInRange<std::uint16_t>(0, 40);
    format.colourCount = input.ConsumeIntegralInRange<std::uint32_t>(0, 300);
    if (format.width > 0 && format.height > 0 &&
        RowBytes(format) * static_cast<std::uint64_t>(format.height) > kMaxFrameBytes) {
        format.height = static_cast<std::int32_t>(std::max<std::uint64_t>(
            1, kMaxFrameBytes / std::max<std::uint64_t>(1, RowBytes(format))));
    }
    CheckSizes(format);
    const bool tableFits = input.ConsumeBool();
    std::vector<std::byte> table(tableFits ? 4 * std::size_t{format.colourCount}
                                           : input.ConsumeIntegralInRange<std::size_t>(0, 1200));
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::byte>(i * 13 + 5);
    }
    const auto bandBytes = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(0, 9000)
                                               : input.ConsumeIntegral<std::size_t>();

    const std::size_t rowSize = capture::BmpRowSize(format.width, format.bitsPerPixel);
    CheckedRows rows(rowSize);
    StingySink sink(input);
    try {
        capture::WriteBmp(format, table, rows, sink, bandBytes);
    } catch (const base::Error&) {
        fuzz::Require(!Supported(format) || table.size() != 4 * std::size_t{format.colourCount} ||
                          sink.refused,
                      "WriteBmp fails only for a bad format or table, or a full disk");
        return 0;
    }
    fuzz::Require(Supported(format) && table.size() == 4 * std::size_t{format.colourCount},
                  "WriteBmp refuses a bad format or table");
    fuzz::Require(!sink.refused, "a refused write is reported");
    const std::vector<std::byte>& file = sink.written;
    fuzz::Require(file.size() == capture::BmpFileSize(format), "the file is BmpFileSize long");
    fuzz::Require(Le32(file, 2) == file.size(), "the file header holds the file's length");
    const std::size_t offset = 54 + table.size();
    fuzz::Require(Le32(file, 10) == offset, "the pixels start after the colour table");
    fuzz::Require(Le32(file, 34) == file.size() - offset, "the image size is the pixels' length");
    fuzz::Require(Le32(file, 46) == format.colourCount, "the colour count is written");
    fuzz::Require(std::equal(table.begin(), table.end(), file.begin() + 54),
                  "the colour table arrives unchanged");
    fuzz::Require(rows.Given() == format.height, "every row is asked for");
    for (std::size_t r = 0; r < static_cast<std::size_t>(format.height); ++r) {
        for (std::size_t i = 0; i < rowSize; ++i) {
            if (file[offset + r * rowSize + i] != PixelByte(r, i)) {
                fuzz::Fail("every row arrives unchanged, bottom row first");
            }
        }
    }
    return 0;
}
