#include "capture/CaptureCycle.h"

#include "base/File.h"
#include "capture/Bmp.h"
#include "capture/NumberedName.h"
#include "ui/ScreenSource.h"

namespace capture {

namespace {

// Far more than one user makes in one second; past it something else is wrong.
constexpr int kMaxNumber = 10000;

class SurfaceRows : public RowSource {
public:
    explicit SurfaceRows(const ui::Bitmap& surface) : surface_(surface) {}
    void ReadRows(std::int32_t firstRowFromBottom, std::int32_t count,
                  std::span<std::byte> into) override {
        surface_.ReadRows(firstRowFromBottom, count, into);
    }

private:
    const ui::Bitmap& surface_;
};

// The band the surface's rows are converted in, kept from shot to shot; empty until the first.
BandBuffer& Band() {
    static BandBuffer band;
    return band;
}

BmpFormat FormatOf(const ui::Bitmap& surface, const std::vector<std::byte>& colourTable) {
    return {surface.Width(), surface.Height(), surface.BitsPerPixel(),
            static_cast<std::uint32_t>(colourTable.size() / 4)};
}

void WriteSurface(const ui::Bitmap& surface, base::NewFile& file) {
    const std::vector<std::byte> colourTable = surface.ColourTable();
    SurfaceRows rows(surface);
    WriteBmp(FormatOf(surface, colourTable), colourTable, rows, file, kBandBytes, Band());
}

}  // namespace

void PrepareShot(ui::Bitmap& surface) {
    surface.Prepare();
    const std::size_t size = BandSize(FormatOf(surface, surface.ColourTable()), kBandBytes);
    // Written once, so its pages are in place too.
    if (Band().size() < size) Band().resize(size);
    ui::ScreenSource::OfSession().Prepare();
}

void CopyScreen(ui::Bitmap& surface, base::Bounds destination) {
    ui::ScreenSource& screen = ui::ScreenSource::OfSession();
    screen.Await();
    screen.CopyOnto(surface, destination);
}

std::u16string SaveShot(const ui::Bitmap& surface, std::u16string_view name) {
    base::NewFile file([name = std::u16string(name)](int n) { return NumberedName(name, n); },
                       kMaxNumber);
    WriteSurface(surface, file);
    return file.Keep();
}

}  // namespace capture
