/*
 * Builds the Russian sentence shown for a failure, plus the command's help text. The overload
 * taking an error splits the work: without a system reason it passes kind and details to the other
 * overload, whose switch picks the wording; with one it appends that reason to the sentence, or
 * puts it after the colon for two kinds. Details are read by position, so the order in which a
 * thrower lists them is part of the contract with the switch. The small helpers hold the openings
 * that several sentences share, and nothing here keeps state between calls.
 */
#include "ui/Texts.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace ui {

// A static array, so reading it allocates nothing, whereas ErrorText has to copy it into a string.
// The extern declaration in the header is what gives these two const arrays external linkage;
// without that include they would be private to this source.
const char16_t kOutOfMemoryText[] = u"Недостаточно памяти.";
// Given as the first detail of a picture failure, it lands between the quotation marks that
// PictureRefused writes, so it carries none itself.
const char16_t kDesktopShotName[] = u"снимок экрана от рабочего стола";

namespace {

using base::Failure;

// The i-th detail; empty where the thrower gave fewer.
std::u16string_view Nth(const std::vector<std::u16string>& details, std::size_t i) {
    // The view points into the vector's own string and is valid only while that vector lives and
    // stays unchanged. With two details, index 2 gives an empty view and the sentence simply has a
    // gap there.
    return i < details.size() ? std::u16string_view(details[i]) : std::u16string_view();
}

// Takes views, so literals, details and the results of nested calls mix freely. Temporaries among
// the parts live until the call's full expression ends, and the returned string owns its copy.
std::u16string Join(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (const std::u16string_view part : parts) text += part;
    return text;
}

// The system's words, or its code where it has none.
std::u16string SystemText(const base::SystemReason& system) {
    // Code 5 without words gives "Код ошибки 5.", a closed sentence that can stand after another
    // sentence or after a colon.
    if (!system.text.empty()) return system.text;
    return Join({u"Код ошибки ", base::FromUtf8(std::to_string(system.code)), u"."});
}

// The reason follows the colon, so it starts in lower case and must bring its own full stop. The
// same holds for the two helpers below.
std::u16string ShotNotTaken(std::u16string_view reason) {
    return Join({u"Снимок экрана не сделан: ", reason});
}

std::u16string PortalFileRefused(std::u16string_view path, std::u16string_view reason) {
    return Join(
        {u"Не удалось прочитать снимок экрана, сделанный рабочим столом (", path, u"): ", reason});
}

std::u16string PictureRefused(std::u16string_view what, std::u16string_view reason) {
    return Join({u"Не удалось загрузить картинку «", what, u"»: ", reason});
}

}  // namespace

// Details a kind does not use are ignored, and missing ones leave a gap instead of failing, so
// reporting an error cannot raise another through a short list.
std::u16string ErrorText(Failure kind, const std::vector<std::u16string>& details) {
    const std::u16string_view first = Nth(details, 0);
    const std::u16string_view second = Nth(details, 1);
    // There is no default label on purpose of coverage: a compiler that warns about unhandled
    // enumerators can then point at a new kind that has no sentence yet.
    switch (kind) {
        case Failure::Unexpected: return u"Непредвиденная ошибка.";
        case Failure::OutOfMemory: return kOutOfMemoryText;

        case Failure::FileNotCreated: return Join({u"Не удалось создать файл «", first, u"»."});
        case Failure::FileNotWritten: return Join({u"Не удалось записать файл «", first, u"»."});
        case Failure::DiskFull: return u"Ошибка записи: на диске нет места или запись невозможна.";
        case Failure::NotAnInteger: return Join({u"«", first, u"» — не целое число."});

        case Failure::NoDisplay:
            return u"Не удалось подключиться к экрану X: переменная DISPLAY не задана "
                   u"или сервер недоступен.";
        case Failure::DisplayLost:
            return Join({u"Соединение с экраном X «", first, u"» потеряно, программа завершена."});
        case Failure::CompositorLost:
            return Join({u"Соединение с композитором Wayland «", first,
                         u"» потеряно, программа завершена."});
        case Failure::WindowClassNotRegistered: return u"Не удалось зарегистрировать класс окна.";
        case Failure::WindowNotCreated: return u"Не удалось создать окно.";
        case Failure::TrayWindowNotCreated: return u"Не удалось создать окно значка.";
        case Failure::ControlNotCreated: return u"Не удалось создать элемент окна.";
        case Failure::FontNotCreated: return u"Не удалось создать шрифт.";
        case Failure::TimerNotStarted: return u"Не удалось запустить таймер.";
        case Failure::TrayIconNotRemoved:
            return u"Не удалось убрать значок программы из области уведомлений.";

        case Failure::NoScreenAccess: return u"Нет доступа к экрану.";
        case Failure::ScreenNotCopied: return u"Не удалось скопировать экран.";
        case Failure::NoMemoryForShot: return u"Не хватает памяти для снимка экрана.";
        case Failure::ShotSizeNotPositive: return u"Размер снимка экрана должен быть больше нуля.";
        case Failure::ShotDepthUnsupported:
            return u"Снимок экрана с такой глубиной цвета не поддерживается.";
        case Failure::ScreenImageNotRead: return u"Не удалось прочитать изображение экрана.";
        case Failure::ScreenNotRead: return u"Не удалось прочитать снимок экрана.";

        case Failure::NoPicture: return Join({u"Нет картинки «", first, u"»."});
        case Failure::NoIcon: return Join({u"Нет значка «", first, u"»."});
        case Failure::NoMemoryForPicture: return u"Не хватает памяти для картинки.";

        // Without a system reason the thrower has to supply the words after the colon as the
        // second detail, full stop included. With one, the other overload answers and that detail
        // is not used.
        case Failure::PictureUnreadable: return PictureRefused(first, second);
        case Failure::PictureBadSize:
            // The one kind that reads three details: name, then the two sides. For "a", "0", "5"
            // the ending is "«a»: недопустимый размер 0×5."
            return PictureRefused(
                first, Join({u"недопустимый размер ", second, u"×", Nth(details, 2), u"."}));
        case Failure::JpegNoMemory:
            return PictureRefused(first, u"нет памяти для распаковки JPEG.");
        case Failure::JpegDamaged:
            return PictureRefused(first, Join({u"повреждённый JPEG (", second, u")."}));
        case Failure::JpegEmpty:
            return PictureRefused(first, u"повреждённый JPEG (в нём нет картинки).");
        case Failure::PngDamaged:
            return PictureRefused(first, Join({u"повреждённый PNG (", second, u")."}));
        case Failure::NotJpegOrPng: return PictureRefused(first, u"это не JPEG и не PNG.");

        case Failure::BmpEmpty:
            return u"Изображение пустое: ширина и высота должны быть больше нуля.";
        case Failure::BmpDepthUnsupported:
            return Join(
                {u"Глубина цвета ", first, u" бит на точку не поддерживается форматом BMP."});
        case Failure::BmpColourTableMismatch:
            return u"Таблица цветов не соответствует глубине цвета изображения.";
        case Failure::BmpTooLarge:
            return u"Изображение слишком велико для файла BMP (больше 4 ГиБ).";

        case Failure::NoSessionBus:
            return ShotNotTaken(
                u"нет связи с шиной сеанса D-Bus, через которую рабочий стол его даёт.");
        // Thrown when the bus has not become ready by the time the wait ends; SessionBusLost is
        // for a connection that closes later, while the request is still unanswered.
        case Failure::SessionBusSilent: return ShotNotTaken(u"шина сеанса D-Bus не отвечает.");
        case Failure::SessionBusLost:
            return ShotNotTaken(u"связь с шиной сеанса D-Bus прервалась.");
        case Failure::PortalAbsent:
            return ShotNotTaken(
                u"на рабочем столе нет службы снимков экрана (xdg-desktop-portal).");
        // The detail is the bus error's message, or its name where it has no message. Errors
        // saying that the service, object, interface or method is unknown become PortalAbsent
        // instead.
        case Failure::PortalErrorReply:
            return ShotNotTaken(Join({u"служба снимков экрана ответила ошибкой: ", first, u"."}));
        case Failure::PortalNotSubscribed:
            return ShotNotTaken(u"не удалось подписаться на ответ службы снимков экрана.");
        case Failure::PortalNotComposed:
            return ShotNotTaken(u"не удалось составить запрос к службе снимков экрана.");
        case Failure::PortalNotSent:
            return ShotNotTaken(u"не удалось отправить запрос службе снимков экрана.");
        case Failure::PortalGarbledReply:
            return ShotNotTaken(u"служба снимков экрана прислала непонятный ответ.");
        // This one means the portal never replied to the call itself; DesktopSilent means it took
        // the call but no answer followed. The detail is the limit in whole seconds, rounded down:
        // 2500 ms reads "за 2 с."
        case Failure::PortalSilent:
            return ShotNotTaken(Join({u"служба снимков экрана не ответила за ", first, u" с."}));
        case Failure::DesktopSilent:
            return ShotNotTaken(
                Join({u"рабочий стол не ответил на запрос снимка за ", first, u" с."}));
        // Response code 1 from the portal; any other non-zero code becomes PortalRefused.
        case Failure::PortalCancelled: return ShotNotTaken(u"запрос отменён на рабочем столе.");
        case Failure::PortalRefused: return ShotNotTaken(u"рабочий стол отказал в снимке экрана.");
        case Failure::PortalNoUri:
            return ShotNotTaken(u"служба снимков экрана не сообщила, где снимок.");
        case Failure::ShotNotLocal:
            return ShotNotTaken(
                Join({u"рабочий стол положил его не в местный файл (", first, u")."}));

        case Failure::PortalFileUnreadable: return PortalFileRefused(first, second);
        case Failure::PortalFileLink:
            return PortalFileRefused(first, u"путь к нему идёт через символическую ссылку.");
        case Failure::PortalFileNotRegular:
            return PortalFileRefused(first, u"это не обычный файл.");
        case Failure::PortalFileForeign:
            return PortalFileRefused(first, u"файл принадлежит другому пользователю.");
        case Failure::PortalFileTooLarge:
            return PortalFileRefused(first, u"файл больше, чем может быть снимок этого экрана.");
        case Failure::PortalFileChanged:
            return PortalFileRefused(first, u"файл менялся, пока его читали.");
        case Failure::PortalFileReplaced:
            return PortalFileRefused(first, u"файл подменили, пока его читали.");
    }
    // Reached by a value that matches no case, so the function still returns a sentence.
    return u"Непредвиденная ошибка.";
}

// A local string holds the reason, as the helpers receive only views of it.
std::u16string ErrorText(const base::Error& error) {
    const base::SystemReason& system = error.System();
    if (!system.Given()) return ErrorText(error.Kind(), error.Details());
    const std::u16string reason = SystemText(system);
    switch (error.Kind()) {
        // There the system's words are the reason itself, after the colon.
        case Failure::PictureUnreadable: return PictureRefused(Nth(error.Details(), 0), reason);
        case Failure::PortalFileUnreadable:
            return PortalFileRefused(Nth(error.Details(), 0), reason);
        // The sentence already ends in a full stop, so a space is enough to join the two: "Не
        // удалось создать файл «a.bmp». Код ошибки 5."
        default: return ErrorText(error.Kind(), error.Details()) + u" " + reason;
    }
}

// Both languages run line for line, so a change to one needs its twin in the other. Each text ends
// with its own newline, and the caller need not add one.
std::u16string UsageText(bool russian) {
    if (russian) {
        return u"Использование: snimar [--help | --version]\n"
               u"Показывает маленькое окно. F12, нажатая в нём, сохраняет весь основной экран\n"
               u"файлом BMP в текущую папку под именем из даты и времени снимка, например\n"
               u"28.10.2012.14.05.09.jpeg. Других параметров нет: прочие программа пропускает.\n"
               u"\n"
               u"  --help     показать эту справку и выйти\n"
               u"  --version  показать версию и выйти\n";
    }
    return u"Usage: snimar [--help | --version]\n"
           u"Shows a small window. F12 pressed in it saves the whole primary screen as a BMP\n"
           u"file in the current folder, named after the date and time of the shot, for example\n"
           u"28.10.2012.14.05.09.jpeg. It takes no other argument: any other is ignored.\n"
           u"\n"
           u"  --help     print this help and exit\n"
           u"  --version  print the version and exit\n";
}

}  // namespace ui
