// The program's own connection to the display's socket: where it looks, and that a display that
// takes no connection is left at once rather than waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/DisplaySocket.h"

namespace wayland {
namespace {

TEST(DisplaySocketPath, FromTheDisplayNameAndTheRuntimeFolder) {
    const std::string longName(120, 'w');
    const struct {
        const char *display, *runtime;
        std::optional<std::string> path;
    } cases[] = {
        {"wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
        {"/tmp/elsewhere/wl", "/run/user/1000", "/tmp/elsewhere/wl"},
        {"/tmp/elsewhere/wl", nullptr, "/tmp/elsewhere/wl"},
        {"wayland-1", nullptr, std::nullopt},
        {"wayland-1", "relative", std::nullopt},
        {nullptr, "/run/user/1000", std::nullopt},
        {"", "/run/user/1000", std::nullopt},
        {longName.c_str(), "/run", std::nullopt},  // no socket address holds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "(unset)");
        EXPECT_EQ(DisplaySocketPath(c.display, c.runtime), c.path);
    }
}

// A listening socket of the test's own, in a folder of its own, named by WAYLAND_DISPLAY for the
// test's duration.
class Listening : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/display-socket-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/wayland-test";
        server_.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        ASSERT_EQ(bind(server_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(server_.get(), 0), 0);
        setenv("WAYLAND_DISPLAY", path_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("WAYLAND_DISPLAY");
        std::filesystem::remove_all(folder_);
    }
    static std::chrono::steady_clock::time_point Later() {
        return std::chrono::steady_clock::now() + std::chrono::hours(1);
    }

    std::string folder_, path_;
    Socket server_;
};

TEST_F(Listening, ConnectsANonBlockingSocketClosedOnExec) {
    const Socket socket = ConnectDisplay(Later());
    ASSERT_TRUE(socket);
    EXPECT_TRUE(fcntl(socket.get(), F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(fcntl(socket.get(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(Listening, ADisplayWhoseQueueIsFullIsLeftAtOnceNotAtTheDeadline) {
    // Nobody accepts: one connection fills a queue of none.
    const Socket first = ConnectDisplay(Later());
    try {
        const Socket second = ConnectDisplay(Later());
        FAIL() << "connected to a display that takes no more connections";
    } catch (const CompositorSilent&) {
        FAIL() << "waited for the deadline";
    } catch (const CopyFailed&) {
    }
}

TEST_F(Listening, NoDisplayNamedIsNoConnection) {
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_THROW(ConnectDisplay(Later()), CopyFailed);
    setenv("WAYLAND_DISPLAY", (folder_ + "/none").c_str(), 1);
    EXPECT_THROW(ConnectDisplay(Later()), CopyFailed);
}

}  // namespace
}  // namespace wayland
