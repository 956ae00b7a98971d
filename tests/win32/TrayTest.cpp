// The way back from the tray must never leave the user with neither a window nor an icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include "ReportCatcher.h"
#include "ui/Application.h"
#include "ui/win32/Native.h"
#include "windows/Снимарь2/TForm2.h"

namespace {

TEST(Tray, AnIconTheSystemCannotRemoveStillBringsTheWindowBackAndIsReportedOnce) {
    Form2->Show();
    Form2->Image4Click();
    ASSERT_FALSE(Form2->Visible());
    ASSERT_TRUE(Form2->TrayIcon1.Visible());

    // Someone else removes the icon first: the program's own removal then fails.
    NOTIFYICONDATAW data{};
    // The shell knows an icon by its window and uID together, so both must match the program's own
    // icon for the deletion below to hit it.
    data.cbSize = sizeof(data);
    data.hWnd = ::FindWindowW(L"SnimarTrayIcon", nullptr);
    data.uID = 1;
    ASSERT_NE(data.hWnd, nullptr);
    // Asserted because, with the icon still there, the program's own removal could succeed and the
    // failing path would not be tested.
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));

    ReportCatcher catcher;
    ui::App().Dispatch([] { Form2->TrayIcon1Click(); });
    catcher.Finish();
    // The failure is reported, yet it must not stop the rest of the way back: the window shows and
    // TrayIcon1 counts as gone.
    EXPECT_EQ(catcher.Count(), 1);
    EXPECT_TRUE(Form2->Visible());
    EXPECT_FALSE(Form2->TrayIcon1.Visible());
    Form2->Hide();
}

TEST(Tray, TheWayThereAndBackShowsTheWindowAgainWithTheSurfaceSizedToTheScreen) {
    Form2->Show();
    // A width no screen has, so the equality at the end can only come from the way back resizing
    // the surface.
    Form2->Image2.SetWidth(10);
    Form2->Image4Click();
    EXPECT_FALSE(Form2->Visible());
    ReportCatcher catcher;
    ui::App().Dispatch([] { Form2->TrayIcon1Click(); });
    EXPECT_FALSE(catcher.Finish());
    EXPECT_TRUE(Form2->Visible());
    EXPECT_FALSE(Form2->TrayIcon1.Visible());
    EXPECT_EQ(Form2->Image2.Width(), ::GetSystemMetrics(SM_CXSCREEN));
    Form2->Hide();
}

TEST(Tray, AWindowRestoredFromTheTaskbarLeavesTheTrayAsTheIconsClickDoes) {
    Form2->Show();
    Form2->Image2.SetWidth(10);
    Form2->Image4Click();
    // Minimised while it sits in the tray, then restored by the system call alone: TrayIcon1Click
    // is not called here, yet the outcome must be the same.
    Form2->Minimize();
    ReportCatcher catcher;
    ::ShowWindow(ui::WindowOf(*Form2), SW_RESTORE);
    EXPECT_FALSE(catcher.Finish());
    EXPECT_TRUE(Form2->Visible());
    EXPECT_FALSE(Form2->TrayIcon1.Visible());
    EXPECT_EQ(Form2->Image2.Width(), ::GetSystemMetrics(SM_CXSCREEN));
    Form2->Hide();
}

TEST(Tray, APressBeforeTheIconWasHiddenMakesAClickWithAReleaseAfterItCameBack) {
    ui::TrayIcon& icon = Form2->TrayIcon1;
    int clicks = 0;
    icon.OnClick = [&] { ++clicks; };
    icon.SetVisible(true);
    const HWND window = ::FindWindowW(L"SnimarTrayIcon", nullptr);
    ASSERT_NE(window, nullptr);
    // What the notification area sends the icon's window for the left button.
    const auto mouse = [window](UINT message) { ::SendMessageW(window, WM_APP + 1, 1, message); };

    mouse(WM_LBUTTONDOWN);
    icon.SetVisible(false);
    icon.SetVisible(true);
    mouse(WM_LBUTTONUP);
    EXPECT_EQ(clicks, 1);

    // That release cleared the press: another release alone is no click.
    mouse(WM_LBUTTONUP);
    EXPECT_EQ(clicks, 1);
    icon.SetVisible(false);
}

}  // namespace
