// A tray icon alone, for the end-to-end tests of the Linux tray. Its standard input takes one
// command a line: "show", "hide", "ping" (answered "pong" once every event that reached the
// program before it is handled) and "quit". Its standard output says "ready" once it listens and
// "click N" at each click on the icon.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ui/Application.h"
#include "ui/TrayIcon.h"
#include "ui/posix/EventLoop.h"
#include "ui/x11/X11.h"

namespace {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class Commands final : public posix::Source {
public:
    explicit Commands(ui::TrayIcon& icon) : icon_(icon) {}

    bool Done() const noexcept { return done_; }

    int Fd() const override { return STDIN_FILENO; }
    short Events() const override { return POLLIN; }
    void Dispatch() override {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0) {
            done_ = true;
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string command = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            Run(command);
        }
    }

private:
    void Run(const std::string& command) {
        if (command == "show") icon_.SetVisible(true);
        if (command == "hide") icon_.SetVisible(false);
        if (command == "quit") done_ = true;
        if (command == "ping") {
            // The server has queued for us everything it did before this (an xdotool click
            // that has ended included): handle it all first.
            Display* display = x11::X().display;
            XSync(display, False);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                ui::App().Dispatch([&] { x11::Deliver(event); });
            }
            Say("pong");
        }
    }

    ui::TrayIcon& icon_;
    std::string pending_;
    bool done_ = false;
};

}  // namespace

int main() {
    ui::App().Initialize();
    ui::TrayIcon icon;
    int clicks = 0;
    icon.OnClick = [&clicks] { Say("click " + std::to_string(++clicks)); };
    Commands commands(icon);
    posix::AddSource(commands);
    Say("ready");
    posix::RunUntil([&commands] { return commands.Done(); });
    posix::RemoveSource(commands);
    return 0;
}
