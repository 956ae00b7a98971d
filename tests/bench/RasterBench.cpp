// What drawing the main window into memory costs a starting program: the first face opened
// (fontconfig's configuration read, Tahoma added, the match), the labels' widths and their first
// drawing (every glyph loaded), and a redraw once the glyphs are kept. Figures, not a test.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/bench/Figures.h"
#include "ui/Layout.h"
#include "ui/raster/Face.h"
#include "windows/Снимарь2/Layout.h"

int main() {
    const std::string family = base::ToUtf8(ui::kFontFace);
    const ui::LabelLayout* labels[] = {&form2::Label4, &form2::Label5, &form2::Label6,
                                       &form2::Label7};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(form2::Form.clientWidth) *
                                      static_cast<std::size_t>(form2::Form.clientHeight));
    const raster::Target target{pixels.data(), form2::Form.clientWidth, form2::Form.clientHeight,
                                form2::Form.clientWidth};
    const auto draw = [&](const raster::Face& face) {
        raster::Fill(target, target.Bounds(), 0x000000);
        for (const ui::LabelLayout* label : labels) {
            const base::Bounds box{label->bounds.left, label->bounds.top,
                                   face.Width(label->caption), face.Height()};
            face.Draw(target, box.left, box.top, label->caption, 0x0078D7, box);
        }
    };

    raster::Face* face = nullptr;
    const double open =
        bench::Milliseconds([&] { face = new raster::Face(family, form2::Label4.fontHeight); });
    const double first = bench::Milliseconds([&] { draw(*face); });
    const double another = bench::Milliseconds([&] { raster::Face other(family, 11); });
    std::vector<double> redraws;
    redraws.reserve(200);
    for (int i = 0; i < 200; ++i) redraws.push_back(bench::Milliseconds([&] { draw(*face); }));
    delete face;

    std::printf("raster: the first face opened (fontconfig read, Tahoma added, matched) %.2f ms\n",
                open);
    std::printf("raster: the main window's 4 labels measured and drawn, glyphs loaded %.2f ms\n",
                first);
    std::printf("raster: a second size opened %.2f ms\n", another);
    std::printf("raster: the window filled and its labels redrawn, median of 200 %.3f ms\n",
                bench::Median(redraws));
}
