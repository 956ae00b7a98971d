// NumberedName on any name and any number. Properties, from its header: n <= 1 gives the name
// itself; n >= 2 gives the name with exactly " (n)" inserted and nothing lost or changed, inserted
// before the extension (a last '.' that no '\', '/' or ':' follows) or at the end when the file
// part has no '.'.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/NumberedName.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Where the number goes: the start of the extension, or the end of the name.
std::size_t ExtensionStart(const std::u16string& name) {
    for (std::size_t i = name.size(); i > 0; --i) {
        const char16_t c = name[i - 1];
        if (c == u'.') {
            return i - 1;
        }
        if (c == u'\\' || c == u'/' || c == u':') {
            break;
        }
    }
    return name.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int n =
        input.ConsumeBool() ? input.ConsumeIntegralInRange(-3, 12) : input.ConsumeIntegral<int>();
    const std::u16string name = fuzz::TextFrom(input.ConsumeRemainingBytesAsString());

    const std::u16string numbered = capture::NumberedName(name, n);
    if (n <= 1) {
        fuzz::Require(numbered == name, "n <= 1 leaves the name as it is");
        return 0;
    }
    std::u16string number = u" (";
    for (const char c : std::to_string(n)) {
        number += static_cast<char16_t>(c);
    }
    number += u')';
    const std::size_t at = ExtensionStart(name);
    fuzz::Require(numbered.size() == name.size() + number.size(), "only the number is added");
    fuzz::Require(numbered.compare(0, at, name, 0, at) == 0, "the stem is kept");
    fuzz::Require(numbered.compare(at, number.size(), number) == 0,
                  "\" (n)\" stands before the extension");
    fuzz::Require(numbered.compare(at + number.size(), std::u16string::npos, name, at) == 0,
                  "the extension is kept");
    return 0;
}
