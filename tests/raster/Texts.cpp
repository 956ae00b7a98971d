// Apart from the tests' X11 headers, whose macros (Button1) the layouts' names would meet.
#include "tests/raster/Texts.h"

#include "windows/Настройки/Layout.h"
#include "windows/Снимарь2/Layout.h"
#include "windows/опр/Layout.h"

namespace rastertest {

// The list is built on the first call and kept in a static local, so later calls return a
// reference to the same vector.
const std::vector<std::u16string>& Texts() {
    static const std::vector<std::u16string> texts = [] {
        std::u16string longText;
        for (int i = 0; i < 60; ++i) longText += form2::Label5.caption;
        // Two literals lean on how escapes end: \U takes exactly eight digits, so the b after it
        // is a letter of its own, while \xD800 runs on through hex digits and stops because y is
        // none.
        return std::vector<std::u16string>{
            u"The quick brown fox jumps over the lazy dog, 0123456789 (W.AV-ffi)!",
            u"Снимарь",
            std::u16string(form2::Label4.caption),
            std::u16string(form2::Label5.caption),
            std::u16string(form2::Label6.caption),
            std::u16string(form2::Label7.caption),
            std::u16string(form6::Label1.caption),
            std::u16string(form6::Label3.caption),
            std::u16string(form6::Label4.caption),
            std::u16string(form5::Label1.caption),
            std::u16string(form5::Label2.caption),
            longText,
            u"a\U0001F600b\U00010348",
            u"x\xD800y",
            u"",
        };
    }();
    return texts;
}

}  // namespace rastertest
