// The POSIX new file, both ways it is written (unnamed until kept, where the file system allows;
// named from the start, elsewhere): under the first free name, gone unless kept, also when a
// signal ends the program during the write, failures named by full path.
#ifndef _WIN32

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Text.h"
#include "base/posix/NamedDraft.h"
#include "base/posix/UnnamedDraft.h"
#include "capture/NumberedName.h"
#include "ui/Texts.h"

namespace {

namespace fs = std::filesystem;

using Names = base::NewFile::Names;

// Read in binary so that the bytes are compared as stored. A file that cannot be opened gives an
// empty string, not an error, so a missing file shows up as a content mismatch.
std::string ContentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

Names Numbered(std::u16string name) {
    // The lambda owns its copy of the name, so the returned function stays usable after the
    // argument is gone. For "shot.bmp" it gives "shot.bmp" for 1 and "shot (2).bmp" for 2.
    return [name = std::move(name)](int n) { return capture::NumberedName(name, n); };
}

std::u16string FullPath(const fs::path& path) { return base::FromUtf8(path.string()); }

// Only the beginning is ours: the rest is the system's text.
void ExpectMessage(const base::Error& error, std::u16string_view opening, const fs::path& path) {
    const std::u16string text = ui::ErrorText(error);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The closing quote and the full stop belong to the prefix, so the path has to end
    // exactly there.
    EXPECT_EQ(text.rfind(std::u16string(opening) + u" «" + FullPath(path) + u"». ", 0), 0u)
        << base::ToUtf8(text);
}

constexpr std::u16string_view kCreate = u"Не удалось создать файл";
constexpr std::u16string_view kWrite = u"Не удалось записать файл";

enum class Way { kUnnamed, kNamed };

// GoogleTest finds this through the argument's namespace and uses it to print a parameter by name
// instead of as raw bytes.
void PrintTo(Way way, std::ostream* out) { *out << (way == Way::kUnnamed ? "unnamed" : "named"); }

// The count is how many names may be tried, from number 1 up. The unnamed way returns null where
// the file system does not support it, so callers must check before using the result.
std::unique_ptr<posix::Draft> Open(Way way, const Names& names, int count) {
    if (way == Way::kNamed) return std::make_unique<posix::NamedDraft>(names, count);
    return posix::UnnamedDraft::Open(names, count);
}

// An empty folder of its own, and the working folder moved into it for relative names.
class PosixFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "newfile-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string and holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        previous_ = fs::current_path();
        fs::current_path(pattern);
        // As getcwd spells it, should the temporary folder be reached through a link.
        folder_ = fs::current_path();
    }
    void TearDown() override {
        // The working folder is moved back first, so that the process is not left standing in a
        // folder that is being removed.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        // The order of a directory listing is unspecified, so the tests compare either the number
        // of names or a list of at most one.
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder_, previous_;
};

// The same behaviour whichever way the file is written.
class EitherWay : public PosixFile, public testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        PosixFile::SetUp();
        // The probe needs the working folder already moved, so the base SetUp comes first. Its
        // draft is destroyed at the end of the condition without being kept, so the test itself
        // still starts with an empty folder.
        if (GetParam() == Way::kUnnamed && !posix::UnnamedDraft::Open(Numbered(u"probe"), 1))
            GTEST_SKIP() << "this file system holds no unnamed files";
    }
    std::unique_ptr<posix::Draft> Open(const Names& names, int count = 1) const {
        // The leading colons reach the free function, which this member of the same name would
        // otherwise hide.
        return ::Open(GetParam(), names, count);
    }
};

std::string WayName(const testing::TestParamInfo<Way>& way) {
    return way.param == Way::kUnnamed ? "Unnamed" : "Named";
}

INSTANTIATE_TEST_SUITE_P(Ways, EitherWay, testing::Values(Way::kUnnamed, Way::kNamed), WayName);

TEST_P(EitherWay, KeptFileHoldsTheBytesWithTheUmasksMode) {
    // The mask belongs to the whole process, so it is fixed here for a known result and put back
    // after the file is closed. A mode of 0666 less the mask 022 leaves the 0644 expected below.
    const mode_t umask = ::umask(022);
    std::u16string name;
    {
        const auto file = Open(Numbered(u"снимок.bmp"));
        base::WriteAll(*file, Bytes("BM picture"));
        // The draft is destroyed right after this, before the checks, so they also show that
        // destroying a kept file does not delete it.
        name = file->Keep();
    }
    ::umask(umask);
    EXPECT_EQ(name, u"снимок.bmp");
    EXPECT_EQ(ContentOf(folder_ / "снимок.bmp"), "BM picture");
    struct stat status {};
    ASSERT_EQ(::stat((folder_ / "снимок.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_P(EitherWay, FileNotKeptIsDeleted) {
    {
        const auto file = Open(Numbered(u"shot.bmp"));
        base::WriteAll(*file, Bytes("half"));
    }
    EXPECT_TRUE(Files().empty());
}

// A directory counts as taken, as a file does; the older ones stay as they were.
TEST_P(EitherWay, TakenNamesGiveTheNextNumber) {
    std::ofstream(folder_ / "shot.bmp") << "first";
    std::ofstream(folder_ / "shot (2).bmp") << "second";
    fs::create_directory(folder_ / "shot (3).bmp");
    // Numbers 1 to 3 are taken, so the fourth name is the first free one; a count of 10 leaves
    // room to spare.
    const auto file = Open(Numbered(u"shot.bmp"), 10);
    base::WriteAll(*file, Bytes("fourth"));
    EXPECT_EQ(file->Keep(), u"shot (4).bmp");
    EXPECT_EQ(ContentOf(folder_ / "shot (4).bmp"), "fourth");
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "first");
    EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "second");
}

TEST_P(EitherWay, EveryNameTakenIsReportedForTheLastAndLeftAsItWas) {
    for (const char* name : {"shot.bmp", "shot (2).bmp", "shot (3).bmp"})
        std::ofstream(folder_ / name) << "older";
    try {
        // Three names are allowed and all three exist, so opening itself must fail, in both ways,
        // and the error names the last one tried.
        Open(Numbered(u"shot.bmp"), 3);
        FAIL() << "an existing file was opened";
    } catch (const base::FileExists& error) {
        ExpectMessage(error, kCreate, folder_ / "shot (3).bmp");
    }
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_EQ(ContentOf(folder_ / "shot (3).bmp"), "older");
}

TEST_P(EitherWay, NamesTheSystemRefusesAreErrorsNamingTheFullPath) {
    // One byte more than a single file name may have, so the system refuses it for its length and
    // not because something is in the way.
    const std::string tooLong(NAME_MAX + 1, 'a');
    for (const std::string& name : {std::string("missing/shot.bmp"), tooLong}) {
        SCOPED_TRACE(name.substr(0, 20));
        try {
            Open(Numbered(base::FromUtf8(name)));
            FAIL() << "a file was created";
        } catch (const base::FileExists&) {
            // This handler has to stand before the one for base::Error, which would otherwise
            // catch FileExists as well and hide the difference.
            FAIL() << "taken for an existing file";
        } catch (const base::Error& error) {
            ExpectMessage(error, kCreate, folder_ / name);
            EXPECT_EQ(ui::ErrorText(error).back(), u'.');
        }
        EXPECT_TRUE(Files().empty());
    }
}

// A file size limit stops the writes part way, as a full disk would, without needing one.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the code under test can report.
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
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

TEST_P(EitherWay, FailedWriteLeavesNoFileAndNamesIt) {
    std::ofstream(folder_ / "shot.bmp") << "older";
    try {
        // Declared before the file, so the limit outlives it and still holds while the failed
        // draft is cleaned up. The 21 bytes written below do not fit into 4. The older file was
        // written before the limit took effect.
        const FileSizeLimit limit(4);
        const auto file = Open(Numbered(u"shot.bmp"), 2);
        base::WriteAll(*file, Bytes("longer than the limit"));
        file->Keep();
        FAIL() << "no error";
    } catch (const base::Error& error) {
        // The failure is reported for "shot (2).bmp", since "shot.bmp" was already taken, even in
        // the unnamed way, where no file of that name has appeared yet.
        ExpectMessage(error, kWrite, folder_ / "shot (2).bmp");
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"shot.bmp"});
}

// The program's own entry: where unnamed files exist, it writes one.
TEST_F(PosixFile, NewFileTakesTheFirstFreeName) {
    std::ofstream(folder_ / "shot.bmp") << "older";
    base::NewFile file(Numbered(u"shot.bmp"), 3);
    base::WriteAll(file, Bytes("newer"));
    EXPECT_EQ(file.Keep(), u"shot (2).bmp");
    EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "newer");
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "older");
}

class UnnamedFile : public PosixFile {
protected:
    void SetUp() override {
        PosixFile::SetUp();
        // Two names are allowed, so a test can take the first one after the data is written and
        // still leave Keep a free one, or take both and make it fail.
        file_ = posix::UnnamedDraft::Open(Numbered(u"shot.bmp"), 2);
        if (!file_) GTEST_SKIP() << "this file system holds no unnamed files";
        base::WriteAll(*file_, Bytes("newer"));
    }

    std::unique_ptr<posix::Draft> file_;
};

TEST_F(UnnamedFile, NothingIsVisibleUntilKept) {
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(file_->Keep(), u"shot.bmp");
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "newer");
}

TEST_F(UnnamedFile, ANameTakenDuringTheWriteGivesTheNext) {
    // The file was opened and written while this name was still free. Keep must look for a free
    // name again instead of relying on what was free at opening.
    std::ofstream(folder_ / "shot.bmp") << "other";
    EXPECT_EQ(file_->Keep(), u"shot (2).bmp");
    EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "newer");
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "other");
}

TEST_F(UnnamedFile, EveryNameTakenDuringTheWriteIsReportedAndLeavesNothing) {
    for (const char* name : {"shot.bmp", "shot (2).bmp"}) std::ofstream(folder_ / name) << "other";
    try {
        file_->Keep();
        FAIL() << "kept over another file";
    } catch (const base::FileExists& error) {
        ExpectMessage(error, kCreate, folder_ / "shot (2).bmp");
    }
    // The draft is destroyed before the folder is counted, so the count of two shows that the
    // unkept data left nothing behind.
    file_.reset();
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "other");
}

// What each signal does, as sigaction reports it.
std::vector<void (*)(int)> Handling() {
    std::vector<void (*)(int)> handlers;
    // The order fixes the indexes used by the caller: 0 is SIGINT, 1 is SIGTERM and 2 is SIGHUP.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        handlers.push_back(action.sa_handler);
    }
    return handlers;
}

// Does nothing when called; it only gives SIGINT a handler whose address can be recognised later.
void Ours(int) {}

// The named way handles the three signals only while its file is open; an ignored one stays
// ignored, since the program would not have ended by it.
TEST_F(PosixFile, NamedFileHandlesTheSignalsOnlyWhileOpen) {
    // One signal of each kind: SIGINT gets a handler, SIGHUP is ignored, and SIGTERM is only read
    // and keeps its action. What was set before is stored in before, in the order of Handling, and
    // restored at the end.
    struct sigaction ours {
    }, ignored{}, before[3];
    ours.sa_handler = Ours;
    ignored.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ours, &before[0]);
    ::sigaction(SIGHUP, &ignored, &before[2]);
    ::sigaction(SIGTERM, nullptr, &before[1]);
    const std::vector<void (*)(int)> expected = Handling();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        // Destroyed at the end of each pass, so the first pass checks that dropping a file gives
        // the signals back. If it did not, the comparison with expected in the second pass or
        // after the loop would differ.
        posix::NamedDraft file(Numbered(keep ? u"kept.bmp" : u"dropped.bmp"), 1);
        const std::vector<void (*)(int)> open = Handling();
        EXPECT_NE(open[0], Ours);
        EXPECT_NE(open[1], SIG_DFL);
        EXPECT_EQ(open[2], SIG_IGN);
        if (keep) {
            file.Keep();
            // Already true while the draft still exists: Keep itself restores the handlers,
            // without waiting for the destructor.
            EXPECT_EQ(Handling(), expected);
        }
    }
    EXPECT_EQ(Handling(), expected);
    EXPECT_EQ(Files(), std::vector<std::string>{"kept.bmp"});
    ::sigaction(SIGINT, &before[0], nullptr);
    ::sigaction(SIGTERM, &before[1], nullptr);
    ::sigaction(SIGHUP, &before[2], nullptr);
}

// A child that writes part of a file and waits; stopped by SIGKILL should the test end early.
class Writer {
public:
    Writer(Way way, const int (&ready)[2]) : pid_(::fork()) {
        // The parent returns at once with the child's id. The child goes on below and never leaves
        // this constructor, so it cannot run the rest of the tests a second time.
        if (pid_ != 0) return;
        // The program's own start: every signal with its default action, none blocked.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        try {
            const auto file = Open(way, Numbered(u"shot.bmp"), 1);
            // One mebibyte, written in full but not kept, so the signal arrives while the file is
            // open and holds data.
            base::WriteAll(*file, std::vector<std::byte>(1 << 20, std::byte{'B'}));
            // This byte tells the parent that the data is written. pause returns after a handled
            // signal, hence the loop: the child must end by the signal and not by falling through
            // to the exit below.
            if (::write(ready[1], "w", 1) == 1) {
                for (;;) ::pause();
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    ~Writer() {
        // Nothing to stop when the child was already waited for or the fork failed. Passing -1 to
        // kill would signal every process the user may reach.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Wait();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    pid_t Pid() const { return pid_; }
    int Wait() {
        int status = 0;
        // A signal arriving in the parent can interrupt the wait, which is then simply started
        // again.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Once waited for, the id may be given to another process, so it is forgotten and the
        // destructor does nothing.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// Whether the process holds an unnamed file of the folder open: /proc shows it as deleted.
bool HoldsUnnamedFileIn(pid_t pid, const fs::path& folder) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(fds)) {
        std::error_code error;
        // A descriptor that cannot be read gives an empty path through the error code and is
        // passed over, instead of ending the search with an exception.
        const std::string target = fs::read_symlink(entry.path(), error).string();
        const std::string deleted = " (deleted)";
        // Both ends must match: the folder with its slash in front, and the mark at the end that
        // /proc adds to a file without a name, as in "/tmp/newfile-abc/#123 (deleted)".
        if (target.rfind(folder.string() + "/", 0) == 0 && target.size() > deleted.size() &&
            target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
            return true;
    }
    return false;
}

TEST_F(PosixFile, ProgramEndedBySignalDuringTheWriteLeavesNoFile) {
    const bool unnamedFiles = posix::UnnamedDraft::Open(Numbered(u"probe"), 1) != nullptr;
    // SIGKILL is tried only on the unnamed way. It cannot be caught, so a named file could not be
    // removed by a handler, while an unnamed one vanishes with its last descriptor.
    const struct {
        Way way;
        int signal;
    } cases[] = {
        {Way::kNamed, SIGTERM},   {Way::kNamed, SIGINT},    {Way::kNamed, SIGHUP},
        {Way::kUnnamed, SIGTERM}, {Way::kUnnamed, SIGKILL},
    };
    for (const auto& c : cases) {
        if (c.way == Way::kUnnamed && !unnamedFiles) continue;
        SCOPED_TRACE(testing::Message()
                     << (c.way == Way::kNamed ? "named, " : "unnamed, ") << ::strsignal(c.signal));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        Writer writer(c.way, ready);
        ::close(ready[1]);
        // The parent has closed its own write end by now, so if the child exits without writing,
        // read returns 0 and the test fails instead of waiting forever.
        char said = 0;
        const ssize_t read = ::read(ready[0], &said, 1);
        ::close(ready[0]);
        ASSERT_EQ(read, 1) << "the child could not write";
        // Written part way: under its name, or unnamed and out of sight.
        if (c.way == Way::kNamed) {
            EXPECT_EQ(Files(), std::vector<std::string>{"shot.bmp"});
        } else {
            EXPECT_TRUE(Files().empty());
            EXPECT_TRUE(HoldsUnnamedFileIn(writer.Pid(), folder_));
        }
        ::kill(writer.Pid(), c.signal);
        const int status = writer.Wait();
        // The child must really die of the signal. Cleaning up and then exiting with a code would
        // hide the cause from whoever waits for it.
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_TRUE(Files().empty());
        // Runs only over leftovers of a failed case, so that the next one finds "shot.bmp" free
        // again.
        for (const auto& left : Files()) fs::remove(folder_ / left);
    }
}

}  // namespace

#endif
