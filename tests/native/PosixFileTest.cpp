// The POSIX new file: created only where no file is, gone unless kept, failures named by full path.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Text.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a test for absence has to ask
// fs::exists instead.
std::string ContentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

// An empty folder of its own, and the working folder moved into it for relative names.
class PosixFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "newfile-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself, so from here on pattern holds the real
        // folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        previous_ = fs::current_path();
        fs::current_path(pattern);
        // As getcwd spells it, should the temporary folder be reached through a link.
        folder_ = fs::current_path();
    }
    // The working folder belongs to the whole process, so it is moved back before the temporary
    // one is deleted.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path folder_, previous_;
};

TEST_F(PosixFile, KeptFileHoldsTheBytesWithTheUmasksMode) {
    // The mode depends on the process's umask, so it is fixed here: 0666 & ~022 gives the 0644
    // expected below.
    const mode_t umask = ::umask(022);
    {
        base::NewFile file(u"снимок.bmp");
        base::WriteAll(file, Bytes("BM picture"));
        // Keep has to come before the block ends, because the destructor deletes a file that was
        // not kept.
        file.Keep();
    }
    ::umask(umask);
    EXPECT_EQ(ContentOf(folder_ / "снимок.bmp"), "BM picture");
    struct stat status {};
    ASSERT_EQ(::stat((folder_ / "снимок.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(PosixFile, FileNotKeptIsDeleted) {
    {
        base::NewFile file(u"shot.bmp");
        base::WriteAll(file, Bytes("half"));
    }
    EXPECT_FALSE(fs::exists(folder_ / "shot.bmp"));
}

TEST_F(PosixFile, ExistingFileIsReportedAndLeftAsItWas) {
    // The temporary stream closes at the end of this statement, so "older" is on disk before
    // NewFile tries the same name.
    std::ofstream(folder_ / "shot.bmp") << "older";
    try {
        base::NewFile file(u"shot.bmp");
        FAIL() << "an existing file was opened";
    } catch (const base::FileExists& error) {
        const std::u16string full = base::FromUtf8((folder_ / "shot.bmp").string());
        // rfind from position 0 tests for a prefix; the reason that follows it is left unchecked.
        EXPECT_EQ(error.Message().rfind(u"Не удалось создать файл «" + full + u"». ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "older");
}

TEST_F(PosixFile, MissingFolderIsAnErrorNamingTheFullPath) {
    try {
        base::NewFile file(u"missing/shot.bmp");
        FAIL() << "a file was created in a missing folder";
    } catch (const base::FileExists&) {
        FAIL() << "a missing folder taken for an existing file";
    } catch (const base::Error& error) {
        const std::u16string full = base::FromUtf8((folder_ / "missing/shot.bmp").string());
        const std::u16string& text = error.Message();
        EXPECT_EQ(text.rfind(u"Не удалось создать файл «" + full + u"». ", 0), 0u) << error.what();
        EXPECT_EQ(text.back(), u'.');
    }
}

// A file size limit stops the writes part way, as a full disk would, without needing one.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write fails with EFBIG, which the code under test can report.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit drops; the hard one stays, so the destructor can raise it again
        // without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousSignal_;
};

TEST_F(PosixFile, FailedWriteLeavesNoFileAndNamesIt) {
    // Kept outside the block so that the checks run after the limit is lifted, since it would also
    // cap test output going to a file.
    std::u16string message;
    {
        // Four of the 21 bytes fit, so the failure comes after the file exists.
        const FileSizeLimit limit(4);
        try {
            base::NewFile file(u"shot.bmp");
            base::WriteAll(file, Bytes("longer than the limit"));
            // Not reached when WriteAll throws; unwinding then destroys file, unkept, before the
            // handler runs.
            file.Keep();
        } catch (const base::Error& error) {
            message = error.Message();
        }
    }
    EXPECT_FALSE(fs::exists(folder_ / "shot.bmp"));
    const std::u16string full = base::FromUtf8((folder_ / "shot.bmp").string());
    // Had nothing been thrown, message would be empty and this check would fail.
    EXPECT_EQ(message.rfind(u"Не удалось записать файл «" + full + u"». ", 0), 0u)
        << base::ToUtf8(message);
}

}  // namespace

#endif
