// The POSIX new file, both ways it is written (unnamed until kept, where the file system allows;
// under a hidden name of its own, elsewhere): under the first free name and only when complete,
// gone unless kept, also when a signal ends the program during the write, and never another
// program's file removed; failures named by full path.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Text.h"
#include "base/posix/Draft.h"
#include "capture/NumberedName.h"
#include "ui/Texts.h"

namespace {

namespace fs = std::filesystem;

using Names = base::NewFile::Names;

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
    return [name = std::move(name)](int n) { return capture::NumberedName(name, n); };
}

std::u16string FullPath(const fs::path& path) { return base::FromUtf8(path.string()); }

// Only the beginning is ours: the rest is the system's text.
void ExpectMessage(const base::Error& error, std::u16string_view opening, const fs::path& path) {
    const std::u16string text = ui::ErrorText(error);
    EXPECT_EQ(text.rfind(std::u16string(opening) + u" «" + FullPath(path) + u"». ", 0), 0u)
        << base::ToUtf8(text);
}

constexpr std::u16string_view kCreate = u"Не удалось создать файл";
constexpr std::u16string_view kWrite = u"Не удалось записать файл";

enum class Way { kUnnamed, kHidden };

void PrintTo(Way way, std::ostream* out) { *out << (way == Way::kUnnamed ? "unnamed" : "hidden"); }

std::unique_ptr<posix::Draft> Open(Way way, const Names& names, int count) {
    return std::make_unique<posix::Draft>(
        names, count, way == Way::kHidden ? posix::Way::Hidden : posix::Way::Unnamed);
}

// Whether the file system of the working folder holds unnamed files, with the kernel to link them.
bool UnnamedFilesHere(const Names& names) {
    return posix::Draft(names, 1).Written() == posix::Way::Unnamed;
}

// An empty folder of its own, and the working folder moved into it for relative names.
class PosixFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "newfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        previous_ = fs::current_path();
        fs::current_path(pattern);
        // As getcwd spells it, should the temporary folder be reached through a link.
        folder_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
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
        if (GetParam() == Way::kUnnamed && !UnnamedFilesHere(Numbered(u"probe")))
            GTEST_SKIP() << "this file system holds no unnamed files";
    }
    std::unique_ptr<posix::Draft> Open(const Names& names, int count = 1) const {
        return ::Open(GetParam(), names, count);
    }
};

std::string WayName(const testing::TestParamInfo<Way>& way) {
    return way.param == Way::kUnnamed ? "Unnamed" : "Hidden";
}

INSTANTIATE_TEST_SUITE_P(Ways, EitherWay, testing::Values(Way::kUnnamed, Way::kHidden), WayName);

TEST_P(EitherWay, KeptFileHoldsTheBytesWithTheUmasksMode) {
    const mode_t umask = ::umask(022);
    std::u16string name;
    {
        const auto file = Open(Numbered(u"снимок.bmp"));
        base::WriteAll(*file, Bytes("BM picture"));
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
        Open(Numbered(u"shot.bmp"), 3);
        FAIL() << "an existing file was opened";
    } catch (const base::FileExists& error) {
        ExpectMessage(error, kCreate, folder_ / "shot (3).bmp");
    }
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_EQ(ContentOf(folder_ / "shot (3).bmp"), "older");
}

TEST_P(EitherWay, NamesTheSystemRefusesAreErrorsNamingTheFullPath) {
    const std::string tooLong(NAME_MAX + 1, 'a');
    for (const std::string& name : {std::string("missing/shot.bmp"), tooLong}) {
        SCOPED_TRACE(name.substr(0, 20));
        try {
            Open(Numbered(base::FromUtf8(name)));
            FAIL() << "a file was created";
        } catch (const base::FileExists&) {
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
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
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
        const FileSizeLimit limit(4);
        const auto file = Open(Numbered(u"shot.bmp"), 2);
        base::WriteAll(*file, Bytes("longer than the limit"));
        file->Keep();
        FAIL() << "no error";
    } catch (const base::Error& error) {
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

bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Part written, either way.
class WrittenFile : public EitherWay {
protected:
    void SetUp() override {
        EitherWay::SetUp();
        if (IsSkipped()) return;
        file_ = Open(Numbered(u"shot.bmp"), 2);
        base::WriteAll(*file_, Bytes("newer"));
    }

    std::unique_ptr<posix::Draft> file_;
};

INSTANTIATE_TEST_SUITE_P(Ways, WrittenFile, testing::Values(Way::kUnnamed, Way::kHidden), WayName);

// Unnamed, nothing shows; else one name of its own, hidden, that goes once the file is kept.
TEST_P(WrittenFile, NoShotsNameLeadsToItUntilKept) {
    const std::vector<std::string> writing = Files();
    if (GetParam() == Way::kHidden) {
        ASSERT_EQ(writing.size(), 1u);
        EXPECT_TRUE(IsHidden(writing[0])) << writing[0];
        EXPECT_EQ(ContentOf(folder_ / writing[0]), "newer");
    } else {
        EXPECT_TRUE(writing.empty());
    }
    EXPECT_EQ(file_->Keep(), u"shot.bmp");
    EXPECT_EQ(Files(), std::vector<std::string>{"shot.bmp"});
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "newer");
}

TEST_P(WrittenFile, ANameTakenDuringTheWriteGivesTheNext) {
    std::ofstream(folder_ / "shot.bmp") << "other";
    EXPECT_EQ(file_->Keep(), u"shot (2).bmp");
    EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "newer");
    EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "other");
    EXPECT_EQ(Sorted(Files()), (std::vector<std::string>{"shot (2).bmp", "shot.bmp"}));
}

TEST_P(WrittenFile, EveryNameTakenDuringTheWriteIsReportedAndLeavesNothing) {
    for (const char* name : {"shot.bmp", "shot (2).bmp"}) std::ofstream(folder_ / name) << "other";
    try {
        file_->Keep();
        FAIL() << "kept over another file";
    } catch (const base::FileExists& error) {
        ExpectMessage(error, kCreate, folder_ / "shot (2).bmp");
    }
    file_.reset();
    EXPECT_EQ(Sorted(Files()), (std::vector<std::string>{"shot (2).bmp", "shot.bmp"}));
    EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "other");
}

// Another program's file moved to the hidden name during the write is not the shot: it is
// neither given a shot's name nor removed, whether the write ends kept or not.
TEST_F(PosixFile, AFilePutInPlaceOfTheHiddenOneIsNeitherKeptNorRemoved) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        std::vector<std::string> hidden;
        {
            posix::Draft file(Numbered(u"shot.bmp"), 1, posix::Way::Hidden);
            base::WriteAll(file, Bytes("ours"));
            hidden = Files();
            ASSERT_EQ(hidden.size(), 1u);
            std::ofstream(folder_ / "theirs") << "theirs";
            fs::rename(folder_ / "theirs", folder_ / hidden[0]);
            if (keep) {
                try {
                    file.Keep();
                    FAIL() << "kept another file";
                } catch (const base::Error& error) {
                    ExpectMessage(error, kWrite, folder_ / "shot.bmp");
                }
            }
        }
        EXPECT_EQ(Files(), hidden);
        EXPECT_EQ(ContentOf(folder_ / hidden[0]), "theirs");
        fs::remove(folder_ / hidden[0]);
    }
}

// What each signal does, as sigaction reports it.
std::vector<void (*)(int)> Handling() {
    std::vector<void (*)(int)> handlers;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        handlers.push_back(action.sa_handler);
    }
    return handlers;
}

void Ours(int) {}

// The hidden way handles the three signals only while its file is open; an ignored one stays
// ignored, since the program would not have ended by it.
TEST_F(PosixFile, HiddenFileHandlesTheSignalsOnlyWhileOpen) {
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
        posix::Draft file(Numbered(keep ? u"kept.bmp" : u"dropped.bmp"), 1, posix::Way::Hidden);
        const std::vector<void (*)(int)> open = Handling();
        EXPECT_NE(open[0], Ours);
        EXPECT_NE(open[1], SIG_DFL);
        EXPECT_EQ(open[2], SIG_IGN);
        if (keep) {
            file.Keep();
            EXPECT_EQ(Handling(), expected);
        }
    }
    EXPECT_EQ(Handling(), expected);
    EXPECT_EQ(Files(), std::vector<std::string>{"kept.bmp"});
    ::sigaction(SIGINT, &before[0], nullptr);
    ::sigaction(SIGTERM, &before[1], nullptr);
    ::sigaction(SIGHUP, &before[2], nullptr);
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The program's own start: every signal with its default action, none blocked.
void AsTheProgramStarts() {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
}

// A child that writes part of a file and waits; stopped by SIGKILL should the test end early.
class Writer {
public:
    Writer(Way way, const int (&ready)[2]) : pid_(::fork()) {
        if (pid_ != 0) return;
        AsTheProgramStarts();
        try {
            const auto file = Open(way, Numbered(u"shot.bmp"), 1);
            base::WriteAll(*file, std::vector<std::byte>(1 << 20, std::byte{'B'}));
            if (::write(ready[1], "w", 1) == 1) {
                for (;;) ::pause();
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    ~Writer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Wait();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    pid_t Pid() const { return pid_; }
    int Wait() {
        const int status = WaitFor(pid_);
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
        const std::string target = fs::read_symlink(entry.path(), error).string();
        const std::string deleted = " (deleted)";
        if (target.rfind(folder.string() + "/", 0) == 0 && target.size() > deleted.size() &&
            target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
            return true;
    }
    return false;
}

// Ended during the write, the program leaves no shot's name: nothing at all where a handler
// runs, at most its hidden file under SIGKILL; and another program's file put at the hidden name
// meanwhile stays.
TEST_F(PosixFile, ProgramEndedBySignalDuringTheWriteLeavesNoShot) {
    const bool unnamedFiles = UnnamedFilesHere(Numbered(u"probe"));
    const struct {
        Way way;
        int signal;
        bool replaced;
    } cases[] = {
        {Way::kHidden, SIGTERM, false},  {Way::kHidden, SIGINT, false},
        {Way::kHidden, SIGHUP, false},   {Way::kHidden, SIGKILL, false},
        {Way::kHidden, SIGTERM, true},   {Way::kUnnamed, SIGTERM, false},
        {Way::kUnnamed, SIGKILL, false},
    };
    for (const auto& c : cases) {
        if (c.way == Way::kUnnamed && !unnamedFiles) continue;
        SCOPED_TRACE(testing::Message()
                     << (c.way == Way::kHidden ? "hidden, " : "unnamed, ") << ::strsignal(c.signal)
                     << (c.replaced ? ", replaced" : ""));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        Writer writer(c.way, ready);
        ::close(ready[1]);
        char said = 0;
        const ssize_t read = ::read(ready[0], &said, 1);
        ::close(ready[0]);
        ASSERT_EQ(read, 1) << "the child could not write";
        // Written part way: under a hidden name, or unnamed and out of sight.
        const std::vector<std::string> writing = Files();
        if (c.way == Way::kHidden) {
            ASSERT_EQ(writing.size(), 1u);
            EXPECT_TRUE(IsHidden(writing[0])) << writing[0];
        } else {
            EXPECT_TRUE(writing.empty());
            EXPECT_TRUE(HoldsUnnamedFileIn(writer.Pid(), folder_));
        }
        if (c.replaced) {
            std::ofstream(folder_ / "theirs") << "theirs";
            fs::rename(folder_ / "theirs", folder_ / writing[0]);
        }
        ::kill(writer.Pid(), c.signal);
        const int status = writer.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const bool left = c.way == Way::kHidden && (c.signal == SIGKILL || c.replaced);
        EXPECT_EQ(Files(), left ? writing : std::vector<std::string>{});
        if (c.replaced) {
            EXPECT_EQ(ContentOf(folder_ / writing[0]), "theirs");
        }
        for (const auto& name : Files()) fs::remove(folder_ / name);
    }
}

// The steps in a child, where they may change what the test process must keep as it is: 0 when
// they succeed, 1 when they fail, kUnavailable where the system gives them no way.
constexpr int kUnavailable = 77;

struct Unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int InChild(const std::function<void()>& steps) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 1;
        try {
            steps();
            code = 0;
        } catch (const Unavailable& error) {
            std::fprintf(stderr, "%s\n", error.what());
            code = kUnavailable;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
        ::_exit(code);
    }
    const int status = WaitFor(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Mounts of this process's own from now on, where it may put what it likes over /proc.
void OwnMounts() {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        throw Unavailable("no mount namespace of its own here");
}

void Require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// Every descriptor a process could have, up to this one, leads to the decoy in /proc's view.
constexpr int kDescriptors = 256;

// A /proc that is no longer the kernel's own view of this process's descriptors: each of them
// seems to be an unrelated file, which linking through it would give the shot's name.
void TmpfsPosingAsProc(const fs::path& decoy) {
    Require(::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) == 0, "no tmpfs over /proc");
    fs::create_directories("/proc/self/fd");
    for (int n = 0; n < kDescriptors; ++n)
        fs::create_symlink(decoy, "/proc/self/fd/" + std::to_string(n));
}

// The kernel's /proc, but this process's descriptors shown as another's, every one the decoy.
// The holder lives on while this child does (nobody else holds its pipe's other end).
void AnotherProcesssDescriptors(const fs::path& decoy) {
    int held[2], ready[2];
    Require(::pipe(held) == 0 && ::pipe(ready) == 0, "no pipes");
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int wait = ::fcntl(held[0], F_DUPFD, kDescriptors + 10);
        const int told = ::fcntl(ready[1], F_DUPFD, kDescriptors + 10);
        const int file = ::open(decoy.c_str(), O_RDONLY);
        for (int n = 0; n < kDescriptors; ++n) ::dup2(file, n);
        char byte = 0;
        if (::write(told, "r", 1) == 1) (void)::read(wait, &byte, 1);
        ::_exit(0);
    }
    ::close(held[0]);
    ::close(ready[1]);
    char byte = 0;
    Require(::read(ready[0], &byte, 1) == 1, "no holder");
    const std::string theirs = "/proc/" + std::to_string(holder) + "/fd";
    const std::string ours = "/proc/" + std::to_string(::getpid()) + "/fd";
    Require(::mount(theirs.c_str(), ours.c_str(), nullptr, MS_BIND, nullptr) == 0,
            "no bind mount over /proc/self/fd");
}

// Keeping the file links the program's own, whatever /proc shows: a /proc that is not the
// kernel's is not trusted, and the descriptor is linked itself before /proc is asked.
TEST_F(PosixFile, KeptFileIsTheProgramsOwnWhateverProcShows) {
    const struct {
        const char* what;
        void (*pose)(const fs::path& decoy);
    } cases[] = {
        {"a tmpfs posing as /proc", TmpfsPosingAsProc},
        {"another process's descriptors", AnotherProcesssDescriptors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path decoy = folder_ / "unrelated";
        std::ofstream(decoy) << "unrelated";
        struct stat unrelated {};
        ASSERT_EQ(::stat(decoy.c_str(), &unrelated), 0);
        const int code = InChild([&] {
            OwnMounts();
            c.pose(decoy);
            struct stat seen {};
            Require(::stat("/proc/self/fd/3", &seen) == 0 && seen.st_ino == unrelated.st_ino,
                    "/proc does not show the decoy");
            base::NewFile file(Numbered(u"shot.bmp"), 1);
            base::WriteAll(file, Bytes("ours"));
            Require(file.Keep() == u"shot.bmp", "kept under another name");
        });
        if (code == kUnavailable) GTEST_SKIP() << "no mount namespace of its own here";
        ASSERT_EQ(code, 0);
        EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "ours");
        EXPECT_EQ(ContentOf(decoy), "unrelated");
        EXPECT_EQ(fs::hard_link_count(decoy), 1u);
        EXPECT_EQ(Sorted(Files()), (std::vector<std::string>{"shot.bmp", "unrelated"}));
        fs::remove(folder_ / "shot.bmp");
        fs::remove(decoy);
    }
}

// From now on this process's file systems seem to have no hard links (link refused with EPERM,
// as FAT does) and, with noMoveWithoutReplacing, no rename that replaces nothing either (EINVAL
// for renameat2's flags, as FUSE file systems answer that have none).
void WithoutHardLinks(bool noMoveWithoutReplacing) {
    const auto refuse = [](int code) -> sock_filter {
        return BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(code));
    };
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        refuse(EPERM),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 0, 1),
        refuse(EPERM),
    };
    if (noMoveWithoutReplacing) {
        filter.insert(filter.end(),
                      {
                          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
                          // The flags' low half, where x86-64 keeps it.
                          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
                          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
                          refuse(EINVAL),
                      });
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        throw Unavailable("no system call filter here");
}

// Without hard links the file is moved to its name instead, still the first free one when the
// write ends, replacing nothing, and no hidden name stays.
TEST_F(PosixFile, WithoutHardLinksTheFileIsMovedToTheFirstFreeName) {
    const struct {
        const char* what;
        bool noMoveWithoutReplacing;
    } cases[] = {
        {"no hard links", false},
        {"no hard links, no move that replaces nothing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int code = InChild([&] {
            WithoutHardLinks(c.noMoveWithoutReplacing);
            posix::Draft file(Numbered(u"shot.bmp"), 3, posix::Way::Hidden);
            base::WriteAll(file, Bytes("ours"));
            std::ofstream(folder_ / "shot.bmp") << "other";
            Require(file.Keep() == u"shot (2).bmp", "kept under another name");
        });
        if (code == kUnavailable) GTEST_SKIP() << "no system call filter here";
        ASSERT_EQ(code, 0);
        EXPECT_EQ(ContentOf(folder_ / "shot (2).bmp"), "ours");
        EXPECT_EQ(ContentOf(folder_ / "shot.bmp"), "other");
        EXPECT_EQ(Sorted(Files()), (std::vector<std::string>{"shot (2).bmp", "shot.bmp"}));
        for (const auto& name : Files()) fs::remove(folder_ / name);
    }
}

}  // namespace

#endif
