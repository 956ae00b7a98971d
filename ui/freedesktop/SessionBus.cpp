#include "ui/freedesktop/SessionBus.h"

#include <poll.h>

#include <cstdint>

#include "ui/posix/EventLoop.h"

namespace freedesktop {

namespace {

// Flushing first lets what was said last (a released name) reach the bus at exit.
using OwnedBus = base::Owned<sd_bus*, sd_bus_flush_close_unref>;

class Connection final : public posix::Source {
public:
    Connection() {
        sd_bus* bus = nullptr;
        if (sd_bus_open_user(&bus) < 0) return;
        bus_.reset(bus);
        posix::AddSource(*this);
    }
    ~Connection() { posix::RemoveSource(*this); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sd_bus* Bus() const noexcept { return bus_.get(); }

    int Fd() const override { return sd_bus_get_fd(bus_.get()); }
    short Events() const override {
        // Only ever these two.
        const int events = sd_bus_get_events(bus_.get());
        if (events <= 0) return 0;
        return static_cast<short>(((events & POLLIN) ? POLLIN : 0) |
                                  ((events & POLLOUT) ? POLLOUT : 0));
    }
    std::optional<posix::Clock::time_point> Deadline() const override {
        // Absolute, on CLOCK_MONOTONIC, which is what steady_clock reads; zero when messages
        // already read wait to be handled.
        std::uint64_t usec = 0;
        if (sd_bus_get_timeout(bus_.get(), &usec) < 0 || usec == UINT64_MAX) return std::nullopt;
        return posix::Clock::time_point(std::chrono::duration_cast<posix::Clock::duration>(
            std::chrono::microseconds(static_cast<std::int64_t>(usec))));
    }
    void Dispatch() override {
        for (;;) {
            const int done = sd_bus_process(bus_.get(), nullptr);
            if (done == 0) return;
            if (done < 0) {
                // The bus has gone (the session ends): its file would wake the loop forever.
                // sd-bus has told every match and pending call already.
                posix::RemoveSource(*this);
                return;
            }
        }
    }

private:
    OwnedBus bus_;
};

}  // namespace

sd_bus* SessionBus() {
    static Connection connection;
    return connection.Bus();
}

}  // namespace freedesktop
