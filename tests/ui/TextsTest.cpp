// The catalogue puts a failure's details and the system's reason where each sentence wants them;
// both builds' reports show what it gives.
#include "ui/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"

namespace {

using base::Failure;

// The error goes through ErrorText, and shown is the whole text expected back, punctuation
// included.
struct TextCase {
    const char* name;
    base::Error error;
    std::u16string shown;
};

TEST(Texts, DetailsAndTheSystemsReasonGoWhereTheSentenceWantsThem) {
    // An error is built from its kind, its details in order, and the system's code with its words.
    // The sentence decides where each lands: the words for code 28 follow a full stop, those for
    // code 2 follow a colon inside the sentence. Where words are shown the code is not; the 1400
    // case expects the number instead. LOGO, 3 and 0 fill the name, then 3×0, so swapped details
    // would fail.
    const TextCase cases[] = {
        {"no reason: the sentence alone", base::Error(Failure::WindowNotCreated),
         u"Не удалось создать окно."},
        {"the system's words after the sentence",
         base::Error(Failure::FileNotWritten, {u"/home/user/Снимки/shot.bmp"},
                     {28, u"На устройстве не осталось свободного места."}),
         u"Не удалось записать файл «/home/user/Снимки/shot.bmp». На устройстве не осталось "
         u"свободного места."},
        {"a code the system has no words for",
         base::Error(Failure::FontNotCreated, {}, {1400, u""}),
         u"Не удалось создать шрифт. Код ошибки 1400."},
        {"the system's words as a picture's reason",
         base::Error(Failure::PictureUnreadable, {u"LOGO"}, {2, u"Не удается найти файл."}),
         u"Не удалось загрузить картинку «LOGO»: Не удается найти файл."},
        {"the system's words as a portal file's reason",
         base::Error(Failure::PortalFileUnreadable, {u"/tmp/s.png"}, {13, u"Отказано в доступе."}),
         u"Не удалось прочитать снимок экрана, сделанный рабочим столом (/tmp/s.png): Отказано в "
         u"доступе."},
        {"several details in order", base::Error(Failure::PictureBadSize, {u"LOGO", u"3", u"0"}),
         u"Не удалось загрузить картинку «LOGO»: недопустимый размер 3×0."},
        {"a detail inside the portal's reason", base::Error(Failure::PortalSilent, {u"30"}),
         u"Снимок экрана не сделан: служба снимков экрана не ответила за 30 с."},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared as UTF-8, so a mismatch prints as readable text rather than as
        // UTF-16 code units.
        EXPECT_EQ(base::ToUtf8(ui::ErrorText(c.error)), base::ToUtf8(c.shown));
    }
}

}  // namespace
