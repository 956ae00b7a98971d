// What the portal capture decides without a bus: whether to use it at all, where its answer
// comes, and which file its answer names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/freedesktop/FileUri.h"
#include "ui/freedesktop/Portal.h"
#include "ui/wayland/Session.h"

namespace x11 {
namespace {

using freedesktop::LocalPathOfFileUri;
using freedesktop::RequestPath;
using wayland::IsWaylandSession;

// A non-empty display name settles it alone, so "wayland-1" wins over a session type of "x11". An
// empty name counts as unset, and then the type must be exactly "wayland", lower case included.
TEST(WaylandSession, IsWhatTheSessionSays) {
    const struct {
        const char* waylandDisplay;
        const char* sessionType;
        bool wayland;
    } cases[] = {
        {"wayland-0", nullptr, true},
        {"wayland-1", "x11", true},
        {nullptr, "wayland", true},
        {"", "wayland", true},
        {nullptr, nullptr, false},
        {"", "x11", false},
        {"", "", false},
        {nullptr, "tty", false},
        {nullptr, "Wayland", false},
    };
    for (const auto& c : cases) {
        // An empty string prints as nothing, so null is spelled "(unset)" to keep the two kinds of
        // row apart in a failure.
        EXPECT_EQ(IsWaylandSession(c.waylandDisplay, c.sessionType), c.wayland)
            << (c.waylandDisplay ? c.waylandDisplay : "(unset)") << " / "
            << (c.sessionType ? c.sessionType : "(unset)");
    }
}

// D-Bus object paths allow neither colons nor dots, so the name loses its leading colon and its
// dots become underscores: ":1.42" gives "1_42". The token follows unchanged as the last element.
TEST(PortalRequest, ThePathComesFromTheUniqueNameAndTheToken) {
    EXPECT_EQ(RequestPath(":1.42", "snimar_7_1"),
              "/org/freedesktop/portal/desktop/request/1_42/snimar_7_1");
    // Two dots show that the replacement does not stop at the first.
    EXPECT_EQ(RequestPath(":1.2.345", "t"), "/org/freedesktop/portal/desktop/request/1_2_345/t");
}

// Scheme and host match in any case, and the host must be empty or localhost. Escapes are decoded
// to UTF-8 bytes, so "%3f%23" yields a literal "?#" in the name, while a bare "?" or "#" refuses
// the whole URI.
TEST(FileUri, OnlyALocalFileIsNamed) {
    const struct {
        const char* uri;
        // nullopt means the URI is refused, which differs from an empty path.
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/user/Pictures/Screenshot.png", "/home/user/Pictures/Screenshot.png"},
        {"file://localhost/tmp/a.png", "/tmp/a.png"},
        {"FILE://LocalHost/tmp/a.png", "/tmp/a.png"},
        {"file:///home/user/%D0%A1%D0%BD%D0%B8%D0%BC%D0%BA%D0%B8/shot%201.png",
         "/home/user/Снимки/shot 1.png"},
        {"file:///tmp/100%25.png", "/tmp/100%.png"},
        {"file:///tmp/%3f%23.png", "/tmp/?#.png"},
        {"file:///tmp/Screenshot from 2024.png", "/tmp/Screenshot from 2024.png"},
        // Not a file here.
        {"https://example.org/a.png", std::nullopt},
        {"file://otherhost/tmp/a.png", std::nullopt},
        {"file:/tmp/a.png", std::nullopt},
        {"file://", std::nullopt},
        {"", std::nullopt},
        {"/tmp/a.png", std::nullopt},
        // Whatever might make the path another file than the one meant.
        {"file:///tmp/a.png?x=1", std::nullopt},
        {"file:///tmp/a.png#top", std::nullopt},
        {"file:///tmp/a%2", std::nullopt},
        {"file:///tmp/a%zz.png", std::nullopt},
        {"file:///tmp/a%00.png", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalPathOfFileUri(c.uri), c.path) << c.uri;
    }
}

}  // namespace
}  // namespace x11
