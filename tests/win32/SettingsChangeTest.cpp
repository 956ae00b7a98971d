// Whoever keeps settings read from the system hears once of every change the system announces.
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/Application.h"
#include "ui/win32/Native.h"
#include "windows/Снимарь2/TForm2.h"
#include "windows/опр/TForm6.h"

namespace {

int heard = 0;

TEST(SettingsChange, EachAnnouncementReachesTheListenersOnceThroughTheMainWindow) {
    ui::App().AddSettingsListener([] { ++heard; });
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    const struct {
        const char* what;
        HWND window;
        UINT message;
        int heard;
    } cases[] = {
        {"settings changed", ui::WindowOf(*Form2), WM_SETTINGCHANGE, 1},
        {"taskbar re-created", ui::WindowOf(*Form2), taskbarCreated, 1},
        // Every top-level window gets the broadcast: the others must not multiply it.
        {"settings changed, told to About", ui::WindowOf(*Form6), WM_SETTINGCHANGE, 0},
        {"taskbar re-created, told to About", ui::WindowOf(*Form6), taskbarCreated, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard = 0;
        ::SendMessageW(c.window, c.message, 0, 0);
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
