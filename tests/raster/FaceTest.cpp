// Text drawn into memory is the X11 build's text: the same widths and heights as its Xft fonts,
// and, laid over the same background, the same pixels as the X server's within one step of each
// channel, ink in the same places. Clipped, it is the unclipped text cut at the clip's edges.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/raster/Texts.h"
#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/Layout.h"
#include "ui/raster/Face.h"
#include "ui/x11/Native.h"

namespace {

using rastertest::Texts;

// The same family name that ui::Font receives, turned into UTF-8 for raster::Face, so both sides
// of the comparison ask for one font.
const std::string kFamily = base::ToUtf8(ui::kFontFace);
constexpr int kSizes[] = {11, 13, 15, 25};

// An empty DISPLAY counts as none. The tests that compare with Xft skip themselves without a
// display; the other two use raster::Face alone and still run.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

TEST(RasterFace, MeasuresAsTheX11BuildsFonts) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display";
    ui::App().Initialize();
    for (const int size : kSizes) {
        const ui::Font font(ui::kFontFace, size);
        const raster::Face face(kFamily, size);
        // The cast relies on the font's native object being the X11 build's XftFontNative, which
        // carries the ascent and height that Xft reported.
        EXPECT_EQ(face.Ascent(), static_cast<const x11::XftFontNative&>(font.GetNative()).ascent)
            << size << " px";
        EXPECT_EQ(face.Height(), static_cast<const x11::XftFontNative&>(font.GetNative()).height)
            << size << " px";
        for (const std::u16string& text : Texts()) {
            EXPECT_EQ(face.Width(text), font.Measure(text).width)
                << size << " px: " << base::ToUtf8(text.substr(0, 60));
        }
    }
}

using Pixels = std::vector<std::uint32_t>;

// The text as the X11 build draws it: Xft on a pixmap of the display's depth, read back.
Pixels DrawnByXft(const ui::Font& font, int width, int height, int left, int top,
                  std::u16string_view text, std::uint32_t ink, std::uint32_t paper) {
    const auto& x = x11::X();
    // The narrowing casts keep the low eight bits, so each lambda picks its channel out of
    // 0xRRGGBB without a mask.
    const auto red = [](std::uint32_t rgb) { return static_cast<unsigned char>(rgb >> 16); };
    const auto green = [](std::uint32_t rgb) { return static_cast<unsigned char>(rgb >> 8); };
    const auto blue = [](std::uint32_t rgb) { return static_cast<unsigned char>(rgb); };
    const Pixmap pixmap =
        XCreatePixmap(x.display, x.root, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), static_cast<unsigned>(x.depth));
    XftDraw* draw = XftDrawCreate(x.display, pixmap, x.visual, x.colormap);
    // A new pixmap's contents are undefined, so the paper must cover it before the text is blended
    // on top.
    x11::FillBox(draw, x11::Rgb(red(paper), green(paper), blue(paper)), {0, 0, width, height});
    x11::DrawText(draw, x11::Rgb(red(ink), green(ink), blue(ink)), font, left, top, text);
    XftDrawDestroy(draw);
    // Reading the image back waits for the server's reply, by which time the drawing requests sent
    // before it have been carried out. The image is a copy on the client's side, so the pixmap can
    // be freed right after.
    XImage* image = XGetImage(x.display, pixmap, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    XFreePixmap(x.display, pixmap);
    Pixels pixels;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // XGetPixel takes care of the image's byte order and row padding. The mask drops what
            // lies above the 24 colour bits.
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Draws the same text with raster::Face into plain memory, in the form DrawnByXft returns, so the
// two can be compared pixel by pixel. The default clip reaches far past any target used here,
// which leaves the text uncut.
Pixels DrawnHere(const raster::Face& face, int width, int height, int left, int top,
                 std::u16string_view text, std::uint32_t ink, std::uint32_t paper,
                 base::Bounds clip = {-1000, -1000, 100000, 100000}) {
    Pixels pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const raster::Target target{pixels.data(), width, height, width};
    raster::Fill(target, target.Bounds(), paper);
    face.Draw(target, left, top, text, ink, clip);
    // The top byte is no part of the comparison, so it is cleared here as it is for the pixels
    // read from X.
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

std::size_t At(int x, int y, int width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

TEST(RasterFace, DrawsTheX11BuildsPixels) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display";
    ui::App().Initialize();
    // Pixels read from the server are compared as 0xRRGGBB, which a display of another depth would
    // not give.
    if (x11::X().depth != 24) GTEST_SKIP() << "compares with a 24-bit display";
    // The labels' blue on the windows' black, black on white and back, and two colours in
    // between, where both rounding steps of the blend show.
    const std::uint32_t kColours[][2] = {
        {0x0078D7, 0x000000}, {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0xC04020, 0x30A0F0}};
    const std::vector<std::u16string> texts = {Texts()[0], Texts()[1], Texts()[2], Texts()[3],
                                               Texts()[4], Texts()[5], Texts()[12]};
    for (const int size : kSizes) {
        const ui::Font font(ui::kFontFace, size);
        const raster::Face face(kFamily, size);
        int most = 0;
        for (const std::u16string& text : texts) {
            const int left = 3, top = 2;
            // The margins leave room for ink that reaches outside the measured width and height,
            // so it is compared as well.
            const int width = face.Width(text) + 2 * left, height = face.Height() + 2 * top;
            for (const auto& [ink, paper] : kColours) {
                const Pixels xft = DrawnByXft(font, width, height, left, top, text, ink, paper);
                const Pixels here = DrawnHere(face, width, height, left, top, text, ink, paper);
                // If both sides drew nothing, each later check would pass; this makes sure Xft
                // left some ink.
                ASSERT_LT(std::count(xft.begin(), xft.end(), paper), std::ssize(xft))
                    << "no ink: " << base::ToUtf8(text);
                for (std::size_t i = 0; i < here.size(); ++i) {
                    const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
                    // Checked exactly and before the tolerance: a pixel one step away from the
                    // paper would pass the channel check although only one side had ink there.
                    ASSERT_EQ(here[i] != paper, xft[i] != paper)
                        << "ink at " << x << "," << y << ", " << size
                        << " px: " << base::ToUtf8(text);
                    for (const int shift : {0, 8, 16}) {
                        const int difference =
                            std::abs(Channel(here[i], shift) - Channel(xft[i], shift));
                        // Noted before the assertion, so the figure printed for the size covers
                        // each channel compared. The printed line is for the reader and decides
                        // nothing.
                        most = std::max(most, difference);
                        ASSERT_LE(difference, 1)
                            << std::hex << here[i] << " against " << xft[i] << std::dec << " at "
                            << x << "," << y << ", " << size << " px: " << base::ToUtf8(text);
                    }
                }
            }
        }
        std::printf("%d px: the largest difference from Xft's pixels is %d\n", size, most);
    }
}

TEST(RasterFace, ClippedTextIsTheWholeTextCut) {
    const raster::Face face(kFamily, 13);
    const std::u16string text = u"Снимарь: Wavy ffj";
    const int width = face.Width(text) + 8, height = face.Height() + 4;
    const std::uint32_t ink = 0xC04020, paper = 0x30A0F0;
    const Pixels whole = DrawnHere(face, width, height, 4, 2, text, ink, paper);
    // The uncut text must show some ink, or comparing its cuts would prove nothing.
    ASSERT_NE(std::count(whole.begin(), whole.end(), paper), static_cast<long>(whole.size()));
    // Clip boxes inside, over each edge, outside, empty; and the text shifted over the target's
    // top left corner, with the whole's window compared.
    const struct {
        // Left, top, width and height in the target's coordinates; the clip stays in place when
        // the text is shifted.
        base::Bounds clip;
        // How far the text is moved from its place in `whole`. The shifts are zero or negative,
        // and the lookup below depends on that.
        int dx, dy;
    } kCases[] = {
        {{10, 3, 25, 6}, 0, 0},         {{-5, -5, 20, 9}, 0, 0},
        {{width - 9, 5, 50, 50}, 0, 0}, {{width, 0, 10, height}, 0, 0},
        {{5, 5, 0, 10}, 0, 0},          {{0, 0, width, height}, -7, -4},
        {{3, 2, 30, 30}, -7, -4},       {{0, 0, width, height}, -width, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.clip.left << "," << c.clip.top << " " << c.clip.width << "×"
                     << c.clip.height << " shifted " << c.dx << "," << c.dy);
        const Pixels cut =
            DrawnHere(face, width, height, 4 + c.dx, 2 + c.dy, text, ink, paper, c.clip);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The place in `whole` that lands on this pixel. With dx = -7, column 0 of the cut
                // shows column 7 of the whole.
                const int fromX = x - c.dx, fromY = y - c.dy;
                // Past the right and bottom edges `whole` has no pixels, so paper is expected
                // there; with dx = -width that is the entire row. There is no check for negative
                // positions because the shifts are never positive: a case with a positive one
                // would index before the start of a row or of the buffer.
                const bool shown = c.clip.Contains(x, y) && fromX < width && fromY < height;
                const std::uint32_t want = shown ? whole[At(fromX, fromY, width)] : paper;
                ASSERT_EQ(cut[At(x, y, width)], want) << "at " << x << "," << y;
            }
        }
    }
}

TEST(RasterFace, UnknownFamilyStillFindsAFace) {
    // Fontconfig always has a best match; only a size it cannot set fails.
    const raster::Face face("No Such Family Anywhere", 12);
    // Cyrillic text is measured so that the substitute face has to give real widths, not just
    // load.
    EXPECT_GT(face.Width(u"Снимарь"), 0);
    EXPECT_GT(face.Height(), 0);
}

}  // namespace
