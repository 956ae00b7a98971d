// Writing the capture surface: the file as written, never over another, nothing left on failure.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Error.h"
#include "base/File.h"
#include "base/win32/Kernel.h"
#include "capture/Bmp.h"
#include "capture/CaptureCycle.h"
#include "ui/Screen.h"
#include "ui/Texts.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a folder of its own, the current directory as the program uses it.
class SaveShot : public testing::Test {
protected:
    // The process id and the test's name keep simultaneous runs apart. Whatever an earlier run
    // left under the same name is removed first, so Files sees only what this test wrote.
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
        // Leave the folder before deleting it: Windows doesn't remove a directory that is a
        // process's current one.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    // Opened as binary so that line-end bytes in the picture aren't translated and the size is the
    // file's own.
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

    // The headers take 14 + 40 = 54 bytes, and up to 8 bits per pixel a palette of four bytes a
    // colour follows, 1024 bytes at 8 bits. Rows are padded to a multiple of four: at 24 bits, 7
    // pixels are 21 bytes stored as 24, so the file has 54 + 24 * 3 = 126.
    const std::size_t expected = 54 + capture::BmpRowSize(7, surface.BitsPerPixel()) * 3 +
                                 (surface.BitsPerPixel() <= 8 ? 4u << surface.BitsPerPixel() : 0u);
    for (const char* name : {"shot.jpeg", "shot (2).jpeg", "shot (3).jpeg"}) {
        SCOPED_TRACE(name);
        const auto bytes = Read(name);
        ASSERT_EQ(bytes.size(), expected);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Offset 28 is the low byte of the header's bit count, and a depth of up to 32 fits in it.
        EXPECT_EQ(bytes[28], surface.BitsPerPixel());
    }
    // The same surface gives the same bytes, so the first file was not touched by the later saves.
    EXPECT_EQ(Read("shot.jpeg"), Read("shot (3).jpeg"));
}

TEST_F(SaveShot, AFileThatCannotBeCreatedIsReportedWithItsFullPathAndLeavesNothing) {
    ui::Bitmap surface(4, 4);
    try {
        // The folder "missing" was never made, so creating the file in it must fail.
        capture::SaveShot(surface, u"missing\\shot.jpeg");
        FAIL() << "no error";
    } catch (const base::Error& error) {
        const std::u16string& text = ui::ErrorText(error);
        EXPECT_NE(text.find(u"missing\\shot.jpeg"), std::u16string::npos);
        // The name was passed as a relative one; a drive's colon and backslash show that the
        // report made it absolute.
        EXPECT_NE(text.find(u":\\"), std::u16string::npos) << "a full path";
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(SaveShot, AFileNotKeptIsDeleted) {
    {
        // The inner block ends the file's life before the folder is looked at. Keep is never
        // called, so the destructor has to delete what was written.
        base::NewFile file(u"partial.jpeg");
        const std::byte some[3]{};
        file.WriteSome(some);
    }
    EXPECT_TRUE(Files().empty());
}

// The helper beside this test program, started in the test's folder with its output on a pipe.
class Writer {
public:
    explicit Writer(const std::wstring& arguments) {
        std::wstring path(MAX_PATH, L'\0');
        // The call returns the length it wrote, and the buffer is cut to that so no trailing zeros
        // get into the path.
        path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
        path = (fs::path(path).parent_path() / L"write_and_wait.exe").wstring();
        // TRUE makes both ends of the pipe inheritable; the reading end is taken out again below,
        // as the child needs only the writing one.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE write = nullptr;
        EXPECT_TRUE(::CreatePipe(read_.put(), &write, &inherited, 0));
        // Closes this process's copy of the writing end when the constructor returns. If it stayed
        // open, the pipe would never break when the child died, and WaitUntilWritten would wait
        // for ever.
        const win32::OwnedHandle childsEnd(write);
        ::SetHandleInformation(read_.get(), HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        // Quoted because the path may contain spaces. CreateProcessW may write into the command
        // line, so it gets a buffer of its own.
        std::wstring command = L"\"" + path + L"\" " + arguments;
        PROCESS_INFORMATION started{};
        EXPECT_TRUE(::CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &startup, &started));
        process_.reset(started.hProcess);
        ::CloseHandle(started.hThread);
    }
    // False when it ended without saying it wrote.
    bool WaitUntilWritten() {
        // ReadFile blocks until the child sends a byte, or fails once the child has ended and its
        // end of the pipe is closed.
        char said = 0;
        DWORD read = 0;
        return ::ReadFile(read_.get(), &said, 1, &read, nullptr) && read == 1;
    }
    // TerminateProcess only begins the ending. Waiting on the process ensures that its handles are
    // closed, and the file's fate decided, before the test looks.
    void Terminate() {
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), INFINITE);
    }

private:
    win32::OwnedHandle read_, process_;
};

// The system deletes the file when a process ended from outside leaves it open: only Keep saves it.
TEST_F(SaveShot, AProcessEndedDuringTheWriteLeavesNoFile) {
    // What must be left in each case: no file at all, or the whole 1 << 16 = 65536 bytes.
    const struct {
        const wchar_t* how;
        std::size_t left;
    } cases[] = {{L"part", 0}, {L"keep", 1u << 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.how[0] == L'k' ? "kept" : "during the write"));
        Writer writer(std::wstring(L"shot.bmp ") + c.how);
        ASSERT_TRUE(writer.WaitUntilWritten());
        // The name is taken while the file is written: a second screenshot would get the next.
        EXPECT_TRUE(fs::exists(folder_ / "shot.bmp"));
        writer.Terminate();
        if (c.left == 0) {
            EXPECT_TRUE(Files().empty());
        } else {
            const auto bytes = Read(folder_ / "shot.bmp");
            EXPECT_EQ(bytes.size(), c.left);
            EXPECT_EQ(bytes.back(), 'B');
        }
        // Both cases use the same name. When no file was left, remove just returns false.
        fs::remove(folder_ / "shot.bmp");
    }
}

TEST_F(SaveShot, TheWholeScreenFitsTheSurfaceOfTheScreensSize) {
    ui::Bitmap surface(ui::Screen::Width(), ui::Screen::Height());
    capture::CopyScreen(surface, {0, 0, surface.Width(), surface.Height()});
    const std::u16string name = capture::SaveShot(surface, u"screen.jpeg");
    // The cast works because wchar_t has 16 bits on Windows, like char16_t. The last value is the
    // number of palette colours: 256 at 8 bits, none above that.
    EXPECT_EQ(
        fs::file_size(fs::path(reinterpret_cast<const wchar_t*>(name.c_str()))),
        capture::BmpFileSize({surface.Width(), surface.Height(), surface.BitsPerPixel(),
                              surface.BitsPerPixel() <= 8 ? 1u << surface.BitsPerPixel() : 0u}));
}

}  // namespace
