// The program's entry is written once for both systems, under the name Windows gives it; the C
// library here calls main. Before anything else it answers the two questions a command is asked
// here, --help and --version, on standard output, with no display and no window; every other
// argument is ignored.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "ui/Texts.h"

int wmain();

namespace {

// Messages follow LC_ALL, else LC_MESSAGES, else LANG, as the C library's own would: Russian for
// any Russian locale (ru, ru_RU.UTF-8, ru_UA…), English otherwise.
bool RussianMessages() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): one thread yet
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale(value);
        return locale.substr(0, 2) == "ru" &&
               (locale.size() == 2 || locale.find_first_of("_.@", 2) == 2);
    }
    return false;
}

// 0, or 1 where the text could not be written whole (a closed or full output).
int Print(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);  // NOLINT: argv is argc long
        if (argument == "--help") return Print(base::ToUtf8(ui::UsageText(RussianMessages())));
        if (argument == "--version") return Print("Снимарь " SNIMAR_VERSION "\n");
    }
    return wmain();
}
