// Writing the capture surface: the file as written, never over another, nothing left on failure.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Error.h"
#include "base/File.h"
#include "capture/Bmp.h"
#include "capture/CaptureCycle.h"
#include "ui/Screen.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a folder of its own, the current directory as the program uses it.
class SaveShot : public testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        folder_ = fs::temp_directory_path() /
                  ("snimar-" + std::to_string(::GetCurrentProcessId()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    static std::vector<unsigned char> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename());
        return names;
    }

    fs::path previous_;
    fs::path folder_;
};

TEST_F(SaveShot, WritesABmpOfTheSurfaceAndNeverOverwrites) {
    ui::Bitmap surface(7, 3);  // odd width: rows carry padding at low depths
    capture::CopyScreen(surface, {0, 0, 7, 3});
    EXPECT_EQ(capture::SaveShot(surface, u"shot.jpeg"), u"shot.jpeg");
    EXPECT_EQ(capture::SaveShot(surface, u"shot.jpeg"), u"shot (2).jpeg");
    EXPECT_EQ(capture::SaveShot(surface, u"shot.jpeg"), u"shot (3).jpeg");

    const std::size_t expected = 54 + capture::BmpRowSize(7, surface.BitsPerPixel()) * 3 +
                                 (surface.BitsPerPixel() <= 8 ? 4u << surface.BitsPerPixel() : 0u);
    for (const char* name : {"shot.jpeg", "shot (2).jpeg", "shot (3).jpeg"}) {
        SCOPED_TRACE(name);
        const auto bytes = Read(name);
        ASSERT_EQ(bytes.size(), expected);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(bytes[28], surface.BitsPerPixel());
    }
    EXPECT_EQ(Read("shot.jpeg"), Read("shot (3).jpeg"));
}

TEST_F(SaveShot, AFileThatCannotBeCreatedIsReportedWithItsFullPathAndLeavesNothing) {
    ui::Bitmap surface(4, 4);
    try {
        capture::SaveShot(surface, u"missing\\shot.jpeg");
        FAIL() << "no error";
    } catch (const base::Error& error) {
        const std::u16string& text = error.Message();
        EXPECT_NE(text.find(u"missing\\shot.jpeg"), std::u16string::npos);
        EXPECT_NE(text.find(u":\\"), std::u16string::npos) << "a full path";
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(SaveShot, AFileNotKeptIsDeleted) {
    {
        base::NewFile file(u"partial.jpeg");
        const std::byte some[3]{};
        file.WriteSome(some);
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(SaveShot, TheWholeScreenFitsTheSurfaceOfTheScreensSize) {
    ui::Bitmap surface(ui::Screen::Width(), ui::Screen::Height());
    capture::CopyScreen(surface, {0, 0, surface.Width(), surface.Height()});
    const std::u16string name = capture::SaveShot(surface, u"screen.jpeg");
    EXPECT_EQ(
        fs::file_size(fs::path(reinterpret_cast<const wchar_t*>(name.c_str()))),
        capture::BmpFileSize({surface.Width(), surface.Height(), surface.BitsPerPixel(),
                              surface.BitsPerPixel() <= 8 ? 1u << surface.BitsPerPixel() : 0u}));
}

}  // namespace
