#include "capture/Bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

#include "base/Error.h"
#include "ui/Texts.h"

namespace capture {
namespace {

using Bytes = std::vector<std::byte>;

Bytes B(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::byte>(v));
    }
    return bytes;
}

Bytes Le16(std::uint16_t v) { return B({v & 0xFF, v >> 8}); }

Bytes Le32(std::uint32_t v) {
    return B({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
              static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)});
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Both headers, every field in file order.
Bytes Headers(std::uint32_t fileSize, std::uint32_t pixelOffset, std::int32_t width,
              std::int32_t height, std::uint16_t bits, std::uint32_t imageSize,
              std::uint32_t colours) {
    return Cat({B({'B', 'M'}), Le32(fileSize), Le16(0), Le16(0), Le32(pixelOffset),  //
                Le32(40), Le32(static_cast<std::uint32_t>(width)),
                Le32(static_cast<std::uint32_t>(height)), Le16(1), Le16(bits), Le32(0),
                Le32(imageSize), Le32(0), Le32(0), Le32(colours), Le32(0)});
}

// Bytes a range of numbers, so that any misplaced byte shows.
Bytes Numbered(std::size_t count, int first = 1) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::byte>(first + static_cast<int>(i));
    }
    return bytes;
}

class MemorySink : public base::ByteSink {
public:
    explicit MemorySink(std::size_t perCall = std::numeric_limits<std::size_t>::max(),
                        std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : perCall_(perCall), capacity_(capacity) {}

    std::size_t WriteSome(std::span<const std::byte> bytes) override {
        if (++calls_ > 100'000) {
            throw std::logic_error("the writer keeps asking a sink that stores nothing");
        }
        const std::size_t n = std::min({perCall_, bytes.size(), capacity_ - written.size()});
        written.insert(written.end(), bytes.begin(),
                       bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    Bytes written;

private:
    std::size_t perCall_;
    std::size_t capacity_;
    int calls_ = 0;
};

// Pixel rows held bottom row first, padding included, as the file stores them.
class MemoryRows : public RowSource {
public:
    struct Request {
        std::int32_t first, count;
        std::size_t bufferSize;
        const std::byte* buffer;
    };

    MemoryRows(Bytes pixels, std::size_t rowSize) : pixels_(std::move(pixels)), rowSize_(rowSize) {}

    void ReadRows(std::int32_t first, std::int32_t count, std::span<std::byte> into) override {
        requests.push_back({first, count, into.size(), into.data()});
        const auto begin = static_cast<std::size_t>(first) * rowSize_;
        const auto size = static_cast<std::size_t>(count) * rowSize_;
        ASSERT_EQ(into.size(), size);
        ASSERT_LE(begin + size, pixels_.size());
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(begin), size, into.begin());
    }

    std::vector<Request> requests;

private:
    Bytes pixels_;
    std::size_t rowSize_;
};

Bytes Written(const BmpFormat& format, const Bytes& colourTable, const Bytes& pixels,
              std::size_t bandBytes,
              std::size_t perCall = std::numeric_limits<std::size_t>::max()) {
    MemoryRows rows(pixels, BmpRowSize(format.width, format.bitsPerPixel));
    MemorySink sink(perCall);
    WriteBmp(format, colourTable, rows, sink, bandBytes);
    return sink.written;
}

TEST(Bmp, WritesATinyTrueColourImageByteForByte) {
    const Bytes pixels =
        B({0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00, 0x07, 0x08, 0x09, 0x00,
           0x0A, 0x0B, 0x0C, 0x00, 0x0D, 0x0E, 0x0F, 0x00, 0x10, 0x11, 0x12, 0x00});
    const Bytes expected = Cat({
        B({'B', 'M'}),                // signature
        B({0x4E, 0x00, 0x00, 0x00}),  // file size 78
        B({0x00, 0x00, 0x00, 0x00}),  // reserved
        B({0x36, 0x00, 0x00, 0x00}),  // pixels at 54
        B({0x28, 0x00, 0x00, 0x00}),  // info header size 40
        B({0x03, 0x00, 0x00, 0x00}),  // width 3
        B({0x02, 0x00, 0x00, 0x00}),  // height 2, bottom row first
        B({0x01, 0x00}),              // planes
        B({0x20, 0x00}),              // 32 bits per pixel
        B({0x00, 0x00, 0x00, 0x00}),  // uncompressed
        B({0x18, 0x00, 0x00, 0x00}),  // image size 24
        B({0x00, 0x00, 0x00, 0x00}),  // horizontal resolution unknown
        B({0x00, 0x00, 0x00, 0x00}),  // vertical resolution unknown
        B({0x00, 0x00, 0x00, 0x00}),  // no colour table
        B({0x00, 0x00, 0x00, 0x00}),  // all colours important
        pixels,
    });
    EXPECT_EQ(Written({3, 2, 32, 0}, {}, pixels, 1 << 16), expected);
}

struct FormatCase {
    const char* what;
    BmpFormat format;
    std::size_t rowSize;
    Bytes expectedHeaders;
};

TEST(Bmp, WritesEveryDepthWithItsRowPaddingAndColourTable) {
    const FormatCase cases[] = {
        {"32 bits", {3, 2, 32, 0}, 12, Headers(78, 54, 3, 2, 32, 24, 0)},
        {"24 bits, odd width: 9 bytes padded to 12",
         {3, 2, 24, 0},
         12,
         Headers(78, 54, 3, 2, 24, 24, 0)},
        {"16 bits: 6 bytes padded to 8", {3, 2, 16, 0}, 8, Headers(70, 54, 3, 2, 16, 16, 0)},
        {"8 bits with 3 colours: 3 bytes padded to 4",
         {3, 2, 8, 3},
         4,
         Headers(74, 66, 3, 2, 8, 8, 3)},
        {"4 bits with 16 colours", {3, 2, 4, 16}, 4, Headers(126, 118, 3, 2, 4, 8, 16)},
        {"1 bit with 2 colours, 33 pixels need two words",
         {33, 3, 1, 2},
         8,
         Headers(86, 62, 33, 3, 1, 24, 2)},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BmpRowSize(c.format.width, c.format.bitsPerPixel), c.rowSize);
        const Bytes colourTable = Numbered(4 * std::size_t{c.format.colourCount}, 0x80);
        const Bytes pixels = Numbered(c.rowSize * static_cast<std::size_t>(c.format.height));
        const Bytes expected = Cat({c.expectedHeaders, colourTable, pixels});
        const auto headers = BmpHeaders(c.format);
        EXPECT_EQ(Bytes(headers.begin(), headers.end()), c.expectedHeaders);
        EXPECT_EQ(BmpFileSize(c.format), expected.size());
        EXPECT_EQ(Written(c.format, colourTable, pixels, 1 << 16), expected);
    }
}

TEST(Bmp, RowSizeIsPaddedToWholeWords) {
    struct RowCase {
        std::int32_t width;
        std::uint16_t bits;
        std::size_t expected;
    };
    const RowCase cases[] = {
        {1, 1, 4},
        {32, 1, 4},
        {33, 1, 8},
        {1, 4, 4},
        {9, 4, 8},
        {3, 8, 4},
        {4, 8, 4},
        {5, 8, 8},
        {1, 16, 4},
        {3, 16, 8},
        {1, 24, 4},
        {4, 24, 12},
        {5, 24, 16},
        {1, 32, 4},
        {0, 32, 0},
        {-1, 32, 0},
        {std::numeric_limits<std::int32_t>::max(), 32, std::size_t{0x1'FFFF'FFFC}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels of " << c.bits << " bits");
        EXPECT_EQ(BmpRowSize(c.width, c.bits), c.expected);
    }
}

TEST(Bmp, BandsOfAnySizeGiveTheSameFileThroughOneBoundedBuffer) {
    const BmpFormat format{5, 7, 8, 2};  // rows of 8 bytes
    constexpr std::size_t kRow = 8;
    const Bytes colourTable = B({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    const Bytes pixels = Numbered(kRow * 7);
    const Bytes whole = Written(format, colourTable, pixels, 1 << 20);
    ASSERT_EQ(whole, Cat({Headers(118, 62, 5, 7, 8, 56, 2), colourTable, pixels}));

    for (const std::size_t band :
         std::initializer_list<std::size_t>{0, 1, 7, 8, 9, 16, 17, 55, 56, 57, 1000}) {
        SCOPED_TRACE(testing::Message() << "band of " << band << " bytes");
        MemoryRows rows(pixels, kRow);
        MemorySink sink;
        WriteBmp(format, colourTable, rows, sink, band);
        EXPECT_EQ(sink.written, whole);

        const auto rowsPerBand = static_cast<std::int32_t>(std::max<std::size_t>(1, band / kRow));
        std::int32_t next = 0;
        for (const MemoryRows::Request& r : rows.requests) {
            EXPECT_EQ(r.first, next);
            EXPECT_EQ(r.count, std::min(rowsPerBand, 7 - next));
            EXPECT_LE(r.bufferSize, std::max(band, kRow));
            EXPECT_EQ(r.buffer, rows.requests.front().buffer) << "one buffer, reused";
            next += r.count;
        }
        EXPECT_EQ(next, 7);
    }
}

TEST(Bmp, ASinkThatStoresLittleAtATimeStillGetsTheWholeFile) {
    const BmpFormat format{3, 2, 24, 0};
    const Bytes pixels = Numbered(24);
    const Bytes whole = Written(format, {}, pixels, 1 << 16);
    for (const std::size_t perCall : std::initializer_list<std::size_t>{1, 3, 5}) {
        SCOPED_TRACE(testing::Message() << perCall << " bytes a call");
        EXPECT_EQ(Written(format, {}, pixels, 12, perCall), whole);
    }
}

TEST(Bmp, ASinkThatStoresNothingIsAWriteError) {
    const std::u16string message = u"Ошибка записи: на диске нет места или запись невозможна.";
    const Bytes data = Numbered(10);
    for (const std::size_t capacity : std::initializer_list<std::size_t>{0, 4}) {
        SCOPED_TRACE(testing::Message() << "disk full after " << capacity << " bytes");
        MemorySink sink(3, capacity);
        try {
            base::WriteAll(sink, data);
            ADD_FAILURE() << "no error";
        } catch (const base::Error& error) {
            EXPECT_EQ(ui::ErrorText(error), message);
        }
        EXPECT_EQ(sink.written,
                  Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(capacity)));
    }

    MemoryRows rows(Numbered(24), 12);
    MemorySink fullAfterHeaders(std::numeric_limits<std::size_t>::max(), 60);
    EXPECT_THROW(WriteBmp({3, 2, 24, 0}, {}, rows, fullAfterHeaders, 12), base::Error);
}

TEST(Bmp, FileSizeMustFitItsThirtyTwoBitField) {
    // 54 + 10 * 4 * 107374181 = 4294967294, the largest size a file of this shape can have.
    const BmpFormat largest{10, 107374181, 32, 0};
    EXPECT_EQ(BmpFileSize(largest), 0xFFFF'FFFEu);
    const auto headers = BmpHeaders(largest);
    EXPECT_EQ(Bytes(headers.begin() + 2, headers.begin() + 6), Le32(0xFFFF'FFFEu));

    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const BmpFormat tooLarge[] = {
        {10, 107374182, 32, 0}, {40000, 40000, 32, 0}, {kMax, kMax, 32, 0}};
    for (const BmpFormat& format : tooLarge) {
        SCOPED_TRACE(testing::Message() << format.width << " x " << format.height);
        EXPECT_GT(BmpFileSize(format), 0xFFFF'FFFFu);
        EXPECT_THROW(BmpHeaders(format), base::Error);
        MemoryRows rows({}, 0);
        MemorySink sink;
        EXPECT_THROW(WriteBmp(format, {}, rows, sink, 1 << 16), base::Error);
        EXPECT_TRUE(sink.written.empty()) << "nothing written before the failure";
        EXPECT_TRUE(rows.requests.empty());
    }
}

TEST(Bmp, RejectsFormatsThatCannotBeWritten) {
    struct BadCase {
        const char* what;
        BmpFormat format;
    };
    const BadCase cases[] = {
        {"no width", {0, 2, 32, 0}},
        {"no height", {3, 0, 32, 0}},
        {"negative width", {-3, 2, 32, 0}},
        {"negative (top-down) height", {3, -2, 32, 0}},
        {"no bits", {3, 2, 0, 0}},
        {"unknown depth", {3, 2, 7, 0}},
        {"more colours than 1 bit holds", {3, 2, 1, 3}},
        {"colour table above 8 bits", {3, 2, 24, 1}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(BmpFileSize(c.format), base::Error);
        EXPECT_THROW(BmpHeaders(c.format), base::Error);
    }
}

TEST(Bmp, RejectsAColourTableOfTheWrongLength) {
    MemoryRows rows(Numbered(8), 4);
    MemorySink sink;
    EXPECT_THROW(WriteBmp({3, 2, 8, 2}, Numbered(4), rows, sink, 1 << 16), base::Error);
    EXPECT_TRUE(sink.written.empty());
}

}  // namespace
}  // namespace capture
