#include "ui/freedesktop/Portal.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "ui/freedesktop/SessionBus.h"
#include "ui/posix/EventLoop.h"

namespace freedesktop {

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kRequest[] = "org.freedesktop.portal.Request";

using base::Failure;

[[noreturn]] void Fail(Failure why, std::vector<std::u16string> details = {}) {
    throw base::Error(why, std::move(details));
}

// Wakes the loop once at a time and says whether it has come.
class Alarm final : public posix::Source {
public:
    explicit Alarm(posix::Clock::time_point at) : at_(at) { posix::AddSource(*this); }
    ~Alarm() { posix::RemoveSource(*this); }
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    bool Rang() const noexcept { return posix::Clock::now() >= at_; }
    std::optional<posix::Clock::time_point> Deadline() const override {
        return Rang() ? std::nullopt : std::optional(at_);
    }
    void Dispatch() override {}

private:
    posix::Clock::time_point at_;
};

// One Screenshot request, from the call to the Response signal.
class Request {
public:
    Request(sd_bus* bus, std::string token) : bus_(bus), token_(std::move(token)) {}

    // Listens on the path the answer will come on, then asks.
    void Send(const char* uniqueName, std::uint64_t timeoutUsec) {
        path_ = RequestPath(uniqueName, token_);
        if (Listen(path_) < 0) Fail(Failure::PortalNotSubscribed);
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_call(bus_, &raw, kPortal, kPortalPath,
                                           "org.freedesktop.portal.Screenshot", "Screenshot") < 0) {
            Fail(Failure::PortalNotComposed);
        }
        const base::Owned<sd_bus_message*, sd_bus_message_unref> call(raw);
        if (sd_bus_message_append(call.get(), "sa{sv}", "", 2, "handle_token", "s", token_.c_str(),
                                  "interactive", "b", 0) < 0 ||
            sd_bus_call_async(bus_, call_.put(), call.get(), OnReply, this, timeoutUsec) < 0) {
            Fail(Failure::PortalNotSent);
        }
    }

    bool Answered() const noexcept {
        return failure_.has_value() || timedOut_ || (response_.has_value() && Trusted());
    }
    // Whether the portal took the call at all, and whether the bus gave up waiting for that.
    bool Replied() const noexcept { return portal_.has_value(); }
    bool TimedOut() const noexcept { return timedOut_; }

    // What the answer says: the picture's URI, or the failure thrown.
    std::string Result() const {
        if (failure_) throw *failure_;
        switch (*response_) {
            case 0: break;
            case 1: Fail(Failure::PortalCancelled);
            default: Fail(Failure::PortalRefused);
        }
        if (uri_.empty()) Fail(Failure::PortalNoUri);
        return uri_;
    }

    // Tells the portal to drop a request nobody waits for any more (its dialog, if any, goes).
    void Close() noexcept {
        if (path_.empty()) return;
        sd_bus_call_method_async(bus_, nullptr, kPortal, path_.c_str(), kRequest, "Close", nullptr,
                                 nullptr, "");
    }

private:
    int Listen(const std::string& path) {
        return sd_bus_match_signal_async(bus_, responses_.put(), nullptr, path.c_str(), kRequest,
                                         "Response", OnResponse, nullptr, this);
    }

    static std::string Sender(sd_bus_message* message) {
        const char* sender = sd_bus_message_get_sender(message);
        return sender ? sender : "";
    }

    // The answer names a file we delete: only the portal that took the request may give it, not
    // any other program on the bus. Until its reply says who that is, an answer waits.
    bool Trusted() const noexcept {
        return portal_ && !responder_.empty() && responder_ == *portal_;
    }
    void DropUntrusted() {
        if (response_ && portal_ && !Trusted()) {
            response_.reset();
            uri_.clear();
        }
    }

    static int OnReply(sd_bus_message* reply, void* self, sd_bus_error*) {
        auto& request = *static_cast<Request*>(self);
        if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
            // The bus's own limit on the call (NoReply, "Method call timed out"): the same silence
            // as our alarm's, which comes first unless the loop woke late.
            if (sd_bus_error_get_errno(error) == ETIMEDOUT) {
                request.timedOut_ = true;
                return 1;
            }
            const bool absent =
                sd_bus_error_has_names(error, SD_BUS_ERROR_SERVICE_UNKNOWN,
                                       SD_BUS_ERROR_NAME_HAS_NO_OWNER, SD_BUS_ERROR_UNKNOWN_OBJECT,
                                       SD_BUS_ERROR_UNKNOWN_INTERFACE, SD_BUS_ERROR_UNKNOWN_METHOD);
            request.failure_ =
                absent
                    ? base::Error(Failure::PortalAbsent)
                    : base::Error(Failure::PortalErrorReply,
                                  {base::FromUtf8(error->message ? error->message : error->name)});
            return 1;
        }
        request.portal_ = Sender(reply);
        request.DropUntrusted();
        // Portals older than handle_token answer on a path of their own choosing.
        const char* handle = nullptr;
        if (sd_bus_message_read(reply, "o", &handle) > 0 && handle != request.path_) {
            request.path_ = handle;
            if (request.Listen(request.path_) < 0) {
                request.failure_ = base::Error(Failure::PortalNotSubscribed);
            }
        }
        return 1;
    }

    static int OnResponse(sd_bus_message* signal, void* self, sd_bus_error*) {
        auto& request = *static_cast<Request*>(self);
        // After the portal's own answer, and from anyone else, nothing counts.
        if ((request.response_ && request.Trusted()) ||
            (request.portal_ && Sender(signal) != *request.portal_)) {
            return 1;
        }
        std::uint32_t response = 2;
        if (sd_bus_message_read(signal, "u", &response) < 0 ||
            sd_bus_message_enter_container(signal, 'a', "{sv}") <= 0) {
            request.failure_ = base::Error(Failure::PortalGarbledReply);
            return 1;
        }
        while (sd_bus_message_enter_container(signal, 'e', "sv") > 0) {
            const char* key = nullptr;
            char type = 0;
            const char* contents = nullptr;
            if (sd_bus_message_read(signal, "s", &key) < 0 ||
                sd_bus_message_peek_type(signal, &type, &contents) < 0) {
                break;
            }
            const char* uri = nullptr;
            if (std::strcmp(key, "uri") == 0 && contents && std::strcmp(contents, "s") == 0 &&
                sd_bus_message_read(signal, "v", "s", &uri) > 0) {
                request.uri_ = uri;
            } else {
                sd_bus_message_skip(signal, "v");
            }
            sd_bus_message_exit_container(signal);
        }
        request.response_ = response;
        request.responder_ = Sender(signal);
        request.DropUntrusted();
        return 1;
    }

    sd_bus* bus_;
    std::string token_;
    std::string path_;
    OwnedSlot responses_;
    OwnedSlot call_;
    std::optional<std::string> portal_;  // its unique name, from its reply
    std::optional<std::uint32_t> response_;
    std::string responder_;
    std::string uri_;
    std::optional<base::Error> failure_;  // what the bus said went wrong
    bool timedOut_ = false;
};

}  // namespace

std::string RequestPath(std::string_view uniqueName, std::string_view token) {
    std::string sender;
    for (const char c : uniqueName) {
        if (c == ':') continue;
        sender += c == '.' ? '_' : c;
    }
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + std::string(token);
}

std::string PortalScreenshotUri(std::chrono::milliseconds limit) {
    sd_bus* bus = SessionBus();
    if (!bus) Fail(Failure::NoSessionBus);
    const Alarm alarm(posix::Clock::now() + limit);
    const auto closed = [bus] { return sd_bus_is_open(bus) <= 0; };
    // Our unique name comes with the bus's answer to our greeting: wait for it, not block on it.
    posix::RunUntil([&] { return sd_bus_is_ready(bus) > 0 || closed() || alarm.Rang(); });
    const char* unique = nullptr;
    if (sd_bus_is_ready(bus) <= 0 || sd_bus_get_unique_name(bus, &unique) < 0) {
        Fail(Failure::SessionBusSilent);
    }
    static unsigned requests = 0;
    Request request(bus, "snimar_" + std::to_string(::getpid()) + "_" + std::to_string(++requests));
    request.Send(unique, static_cast<std::uint64_t>(limit.count()) * 1000);
    posix::RunUntil([&] { return request.Answered() || closed() || alarm.Rang(); });
    if (!request.Answered() || request.TimedOut()) {
        if (!request.Answered() && closed()) Fail(Failure::SessionBusLost);
        request.Close();
        const std::u16string seconds = base::FromUtf8(
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        // The service itself silent, or the desktop silent on a request the service took.
        if (!request.Replied()) Fail(Failure::PortalSilent, {seconds});
        Fail(Failure::DesktopSilent, {seconds});
    }
    return request.Result();
}

}  // namespace freedesktop
