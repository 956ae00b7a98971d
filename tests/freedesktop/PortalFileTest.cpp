// The portal's file, as an answer from anyone on the bus may name it: taken only when it is a
// regular file of the user's reached without links, and then only that file removed. inotify
// tells whether a file refused was read at all: on files of the test's own, which nothing else
// opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/Texts.h"
#include "ui/freedesktop/PortalFile.h"

namespace freedesktop {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

// A limit that is itself allowed: a file of 1048576 bytes is taken, one of 1048577 is refused as
// too long.
constexpr std::uint64_t kMost = 1 << 20;
// An array rather than a pointer, so that sizeof gives the length with the closing null: 10 here,
// hence the 9 bytes of a file written from it.
constexpr char kPicture[] = "a picture";
// These endings are compared word for word, each as the tail of the text that Refusal() builds.
constexpr char16_t kLink[] = u"путь к нему идёт через символическую ссылку.";
constexpr char16_t kNotRegular[] = u"это не обычный файл.";
constexpr char16_t kTooLong[] = u"файл больше, чем может быть снимок этого экрана.";
constexpr char16_t kNotOurs[] = u"файл принадлежит другому пользователю.";
constexpr char16_t kChanged[] = u"файл менялся, пока его читали.";
constexpr char16_t kReplaced[] = u"файл подменили, пока его читали.";

Bytes BytesOf(std::string_view text) {
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    // The braces pick the vector's range constructor, since pointers cannot become std::byte
    // elements.
    return {data, data + text.size()};
}

void Write(const fs::path& path, std::string_view text) {
    // The stream is a temporary: it truncates what was there, and is flushed and closed by the end
    // of the statement, so the next step sees the whole file.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With an empty `why` this is just the common beginning, which the test of a missing file uses as
// a prefix.
std::u16string Refusal(const std::string& path, std::u16string_view why) {
    return u"Не удалось прочитать снимок экрана, сделанный рабочим столом (" +
           base::FromUtf8(path) + u"): " + std::u16string(why);
}

// A device node of the test's own for the system's device `like`: a watch on it sees this test
// alone, where any program on the machine may open the system's node meanwhile. Without the
// right to make device nodes, the one node anyone may make (0:0), still a device.
std::string Device(const fs::path& path, const char* like) {
    struct stat system {};
    EXPECT_EQ(::stat(like, &system), 0) << like;
    // st_rdev is the device that the node stands for, unlike st_dev, the file system the node lies
    // on. A refusal other than EPERM fails the test instead of passing quietly to 0:0.
    if (::mknod(path.c_str(), S_IFCHR | 0666, system.st_rdev) != 0) {
        EXPECT_EQ(errno, EPERM) << path;
        EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, 0), 0) << path;
    }
    return path.string();
}

// Whether anything opened or read the file since the watch began.
class Watch {
public:
    // Without IN_NONBLOCK the last read() in Events() would wait for an event that may never come,
    // when the good outcome is precisely that there are none.
    explicit Watch(const fs::path& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_.get(), path.c_str(), IN_OPEN | IN_ACCESS);
    }
    // Gathers the masks of all queued events into one. Reading empties the queue, so a second call
    // would tell only of what came after the first.
    std::uint32_t Events() const {
        std::uint32_t seen = 0;
        // The buffer is read in place as inotify_event structures, so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                seen |= event->mask;
                // A record is the fixed header and then `len` bytes of name, which may be 0; a
                // step of the header's size alone could land inside a name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    OwnedFd fd_;
};

// Each test gets a fresh folder and runs once for either PathWalk, so both ways of walking a path
// must give the same answers and the same refusal texts.
class PortalFileTest : public testing::TestWithParam<PathWalk> {
protected:
    void SetUp() override {
        // mkdtemp() writes the real name over the X's in place, so the string must be its own and
        // mutable.
        std::string pattern = (fs::temp_directory_path() / "portal-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The test's own folder is reached without links, whatever /tmp is.
        folder_ = fs::canonical(pattern);
    }
    // Links inside are removed as links, without going into what they point to.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// What a case leaves: the path handed over, the file that must stay untouched (unread, with its
// contents) and the refusal expected; none for a file taken.
struct Layout {
    std::string path;
    // Set in every case with a refusal, as the loop dereferences it there without asking; where a
    // link is involved it is the real file behind the link.
    std::optional<fs::path> kept;
    std::u16string_view refusal;
    // True only for the case refused by its length; the others must be refused with no open seen
    // on `kept`.
    bool opened = false;  // opened, but not read, before the refusal
};

TEST_P(PortalFileTest, TakesOnlyARegularFileOfTheUsersReachedWithoutLinks) {
    const struct {
        const char* name;
        std::function<Layout(const fs::path&)> make;
    } cases[] = {
        {"a link as the folder",
         [](const fs::path& f) {
             fs::create_directory(f / "real");
             Write(f / "real/shot.png", kPicture);
             fs::create_directory_symlink(f / "real", f / "link");
             return Layout{f / "link/shot.png", f / "real/shot.png", kLink};
         }},
        {"a link further up",
         [](const fs::path& f) {
             fs::create_directories(f / "real/inner");
             Write(f / "real/inner/shot.png", kPicture);
             // A relative target, resolved from the folder the link lies in, where the case above
             // has an absolute one.
             fs::create_directory_symlink("real", f / "link");
             return Layout{f / "link/inner/shot.png", f / "real/inner/shot.png", kLink};
         }},
        {"a link as the file",
         [](const fs::path& f) {
             Write(f / "target.png", kPicture);
             fs::create_symlink(f / "target.png", f / "shot.png");
             return Layout{f / "shot.png", f / "target.png", kLink};
         }},
        {"a FIFO",
         [](const fs::path& f) {
             // Opening a FIFO for reading normally waits for a writer, and there is none here.
             EXPECT_EQ(::mkfifo((f / "shot.png").c_str(), 0600), 0);
             return Layout{f / "shot.png", f / "shot.png", kNotRegular};
         }},
        {"a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "shot.png");
             return Layout{f / "shot.png", f / "shot.png", kNotRegular};
         }},
        {"the zero device",
         [](const fs::path& f) {
             return Layout{Device(f / "zero", "/dev/zero"), f / "zero", kNotRegular};
         }},
        {"the null device",
         [](const fs::path& f) {
             return Layout{Device(f / "null", "/dev/null"), f / "null", kNotRegular};
         }},
        {"longer than allowed, sparse",
         [](const fs::path& f) {
             Write(f / "shot.png", "");
             // Growing the file leaves a hole that reads as zeros, so it has the length without
             // the data being written.
             fs::resize_file(f / "shot.png", kMost + 1);
             return Layout{f / "shot.png", f / "shot.png", kTooLong, true};
         }},
        {"as long as allowed",
         [](const fs::path& f) {
             Write(f / "shot.png", "");
             fs::resize_file(f / "shot.png", kMost);
             return Layout{f / "shot.png", std::nullopt, {}};
         }},
        {"a good one",
         [](const fs::path& f) {
             Write(f / "shot.png", kPicture);
             return Layout{f / "shot.png", std::nullopt, {}};
         }},
        {"a good one, with . and .. on the way",
         [](const fs::path& f) {
             fs::create_directory(f / "inner");
             Write(f / "shot.png", kPicture);
             return Layout{(f / "inner/./../shot.png").string(), std::nullopt, {}};
         }},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, "1", "2" and so on, since most of them use the name shot.png.
        const fs::path own = folder_ / std::to_string(++made);
        fs::create_directory(own);
        const Layout layout = c.make(own);
        // Read before the watch begins, or this very read would count as one. Only regular files
        // are read: a FIFO would block and the zero device never ends.
        const std::string before = layout.kept && fs::is_regular_file(*layout.kept)
                                       ? Contents(*layout.kept)
                                       : std::string();
        if (layout.refusal.empty()) {
            // Asked beforehand, because a successful call removes the file.
            const auto size = fs::file_size(layout.path);
            const Bytes bytes = TakePortalFile(layout.path, kMost, GetParam());
            EXPECT_EQ(bytes.size(), size);
            // True for the 9 bytes of kPicture; the sparse file of kMost bytes is checked by its
            // length alone.
            if (size == sizeof kPicture - 1) {
                EXPECT_EQ(bytes, BytesOf(kPicture));
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(layout.path))) << "not removed";
            continue;
        }
        const Watch watch(*layout.kept);
        try {
            TakePortalFile(layout.path, kMost, GetParam());
            ADD_FAILURE() << "taken";
        } catch (const base::Error& e) {
            EXPECT_EQ(base::ToUtf8(ui::ErrorText(e)),
                      base::ToUtf8(Refusal(layout.path, layout.refusal)));
        }
        // symlink_status() does not follow a last link, so for the link as the file this checks
        // the link itself, and the next line its target.
        EXPECT_TRUE(fs::exists(fs::symlink_status(layout.path))) << "removed";
        EXPECT_TRUE(fs::exists(fs::symlink_status(*layout.kept))) << "removed";
        // Collected before Contents() below opens and reads the file again.
        const std::uint32_t events = watch.Events();
        EXPECT_FALSE(events & IN_ACCESS) << "read";
        if (!layout.opened) {
            EXPECT_FALSE(events & IN_OPEN) << "opened";
        }
        if (fs::is_regular_file(*layout.kept)) {
            EXPECT_EQ(Contents(*layout.kept), before);
        }
    }
}

TEST_P(PortalFileTest, AFileMissingIsTheSystemsWord) {
    const std::string path = folder_ / "gone.png";
    try {
        TakePortalFile(path, kMost, GetParam());
        ADD_FAILURE() << "taken";
    } catch (const base::Error& e) {
        EXPECT_TRUE(ui::ErrorText(e).starts_with(Refusal(path, u"")));
        // The system's own wording is not fixed here, only that something follows the prefix.
        EXPECT_GT(ui::ErrorText(e).size(), Refusal(path, u"").size());
    }
}

TEST_P(PortalFileTest, AnotherUsersFileIsRefusedAndLeft) {
    // Root could read the file whatever its owner, so the refusal expected below comes from the
    // ownership and not from a failed open.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file away";
    const fs::path path = folder_ / "shot.png";
    Write(path, kPicture);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);  // nobody
    try {
        TakePortalFile(path, kMost, GetParam());
        ADD_FAILURE() << "taken";
    } catch (const base::Error& e) {
        EXPECT_EQ(base::ToUtf8(ui::ErrorText(e)), base::ToUtf8(Refusal(path, kNotOurs)));
    }
    EXPECT_EQ(Contents(path), kPicture);
}

// Changes between the steps: what was opened is read whole or not at all, and a name that has
// come to mean another file keeps it.
TEST_P(PortalFileTest, AFileThatChangesIsRefusedAndLeft) {
    const fs::path path = folder_ / "shot.png";
    const struct {
        const char* name;
        std::function<void()> change;  // between opening and reading
        std::u16string_view refusal;
    } cases[] = {
        {"grown", [&] { std::ofstream(path, std::ios::app) << "more"; }, kChanged},
        {"shrunk", [&] { fs::resize_file(path, 2); }, kChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(path, kPicture);
        // The file is opened here, at 9 bytes; the change then makes the same file 13 or 2 bytes
        // long, and Read() has to notice.
        const PortalFile file(path, kMost, GetParam());
        c.change();
        try {
            file.Read();
            ADD_FAILURE() << "read";
        } catch (const base::Error& e) {
            EXPECT_EQ(base::ToUtf8(ui::ErrorText(e)), base::ToUtf8(Refusal(path, c.refusal)));
        }
        EXPECT_TRUE(fs::exists(path));
    }
}

TEST_P(PortalFileTest, ANameThatMeansAnotherFileByRemovalKeepsIt) {
    const fs::path path = folder_ / "shot.png";
    Write(path, kPicture);
    const PortalFile file(path, kMost, GetParam());
    EXPECT_EQ(file.Read(), BytesOf(kPicture));
    Write(folder_ / "other.png", "another");
    // Renaming puts a different file under the name, while writing to the path would only have
    // changed the one already opened.
    fs::rename(folder_ / "other.png", path);
    try {
        file.Remove();
        ADD_FAILURE() << "removed";
    } catch (const base::Error& e) {
        EXPECT_EQ(base::ToUtf8(ui::ErrorText(e)), base::ToUtf8(Refusal(path, kReplaced)));
    }
    EXPECT_EQ(Contents(path), "another");
}

TEST_P(PortalFileTest, ANameGoneByRemovalIsNoRefusal) {
    const fs::path path = folder_ / "shot.png";
    Write(path, kPicture);
    const PortalFile file(path, kMost, GetParam());
    EXPECT_EQ(file.Read(), BytesOf(kPicture));
    fs::remove(path);
    // Must return quietly: an exception here would fail the test.
    file.Remove();
    EXPECT_FALSE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Walks, PortalFileTest,
                         testing::Values(PathWalk::Kernel, PathWalk::Stepwise),
                         [](const testing::TestParamInfo<PathWalk>& walk) {
                             // Becomes the end of the test's name, where gtest allows only
                             // letters, digits and underscores, without repeats.
                             return walk.param == PathWalk::Kernel ? "Kernel" : "Stepwise";
                         });

}  // namespace
}  // namespace freedesktop
