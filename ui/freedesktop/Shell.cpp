#include "ui/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/Text.h"

extern char** environ;

namespace ui {

void ShellOpenMaximized(const Form&, std::u16string_view target) noexcept {
    // The desktop's own opener, given the address as one argument: no shell ever reads it. A
    // short-lived child starts it and ends at once, so the opener is nobody's zombie.
    const std::string address = base::ToUtf8(target);
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        ::setsid();
        char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
        pid_t opener = 0;
        const int failed = ::posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ);
        ::_exit(failed ? 127 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace ui
