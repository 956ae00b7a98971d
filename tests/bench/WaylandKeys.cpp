// A keyboard of the bench's own on sway's seat, kept for the whole run: for each line read it
// presses and releases F12 and prints the moment of the press on the monotonic clock, in ns. The
// first line it prints, "ready", says the keyboard is on the seat. Needs WAYLAND_DISPLAY.
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string>

#include "tests/bench/FdSink.h"
#include "tests/bench/Guarded.h"
#include "tests/bench/WaylandCopy.h"
#include "virtual-keyboard-unstable-v1-client.h"

namespace {

constexpr std::uint32_t kF12 = 88;  // evdev's KEY_F12
constexpr std::uint32_t kPressed = 1, kReleased = 0;

void DestroyKeyboard(zwp_virtual_keyboard_v1* keyboard) noexcept {
    zwp_virtual_keyboard_v1_destroy(keyboard);
}

// The default layout's keymap as text, in a file sway maps.
base::Owned<int, bench::CloseFd, -1> KeymapFile(std::size_t& size) {
    base::Owned<xkb_context*, xkb_context_unref> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    base::Owned<xkb_keymap*, xkb_keymap_unref> keymap(
        context ? xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr);
    if (!keymap) throw std::runtime_error("no keymap");
    char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::string chars(text);
    std::free(text);
    size = chars.size() + 1;  // with its end
    base::Owned<int, bench::CloseFd, -1> file(memfd_create("bench-keymap", MFD_CLOEXEC));
    if (!file || ::write(file.get(), chars.c_str(), size) != static_cast<ssize_t>(size)) {
        throw std::runtime_error("the keymap not written");
    }
    return file;
}

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int Run() {
    bench::Globals globals;
    if (!globals.keyboards() || !globals.seat()) throw std::runtime_error("no virtual keyboard");
    base::Owned<zwp_virtual_keyboard_v1*, DestroyKeyboard> keyboard(
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards(),
                                                                globals.seat()));
    std::size_t size = 0;
    const auto keymap = KeymapFile(size);
    zwp_virtual_keyboard_v1_keymap(keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap.get(),
                                   static_cast<std::uint32_t>(size));
    if (wl_display_roundtrip(globals.display()) < 0) throw std::runtime_error("sway went away");
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const std::int64_t pressed = Now();
        const auto ms = static_cast<std::uint32_t>(pressed / 1'000'000);
        zwp_virtual_keyboard_v1_key(keyboard.get(), ms, kF12, kPressed);
        wl_display_flush(globals.display());
        zwp_virtual_keyboard_v1_key(keyboard.get(), ms + 1, kF12, kReleased);
        if (wl_display_roundtrip(globals.display()) < 0) throw std::runtime_error("sway went away");
        std::printf("%lld\n", static_cast<long long>(pressed));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main() { return bench::Guarded("wayland_keys", Run); }
