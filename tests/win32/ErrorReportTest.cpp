// Whatever a handler throws is shown once in the standard error report, and the program goes on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ReportCatcher.h"
#include "base/Error.h"
#include "ui/Application.h"
#include "ui/win32/Native.h"
#include "windows/опр/TForm6.h"

namespace {

// The throw is wrapped in a function so that one table can hold exceptions of unrelated types,
// even an int.
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    std::wstring shown;
};

TEST(ErrorReport, EachThrowIsReportedOnceWithTitleAndTextAndTheFormGoesOn) {
    const ThrowCase cases[] = {
        {"our error",
         [] {
             throw base::Error(base::Failure::FileNotCreated, {u"C:\\Снимки\\shot.bmp"},
                               {5, u"Отказано в доступе."});
         },
         L"Не удалось создать файл «C:\\Снимки\\shot.bmp». Отказано в доступе."},
        {"library error", [] { throw std::runtime_error("disk on fire"); }, L"disk on fire"},
        {"anything else", [] { throw 42; }, L"Непредвиденная ошибка."},
    };
    const HWND window = ui::WindowOf(*Form6);
    // Form6 is shared by the whole test program, and the handlers set below refer to locals of the
    // loop, so the old one must be put back before the test ends.
    const auto saved = Form6->OnKeyDown;
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        Form6->OnKeyDown = [&](ui::KeyCode&, ui::ShiftState) {
            ++calls;
            c.raise();
        };
        // Must be watching before the first message: SendMessageW returns only when the key has
        // been handled, so the report has to be closed from another thread.
        ReportCatcher catcher;
        ::SendMessageW(window, WM_KEYDOWN, 'A', 0);
        ::SendMessageW(window, WM_KEYDOWN, 'B', 0);  // the next message is handled as usual
        // Joins the watcher, after which its count and texts can be read.
        catcher.Finish();
        EXPECT_EQ(calls, 2);
        // One report for each of the two keys.
        EXPECT_EQ(catcher.Count(), 2);
        EXPECT_EQ(catcher.Caption(), L"win32_tests");
        EXPECT_EQ(catcher.Text(), c.shown);
    }
    Form6->OnKeyDown = saved;
}

TEST(ErrorReport, AHandlerThatSucceedsShowsNothing) {
    ReportCatcher catcher;
    ::SendMessageW(ui::WindowOf(*Form6), WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(catcher.Finish());
}

}  // namespace
