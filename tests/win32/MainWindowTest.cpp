// The main window's keys and pictures.
#include <gtest/gtest.h>

#include "ui/win32/Native.h"
#include "windows/Снимарь2/TForm2.h"
#include "windows/опр/TForm6.h"

namespace {

// The forms live for the whole test program, so every test starts with the main window shown and
// its timer stopped, and leaves both windows hidden for the next.
class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        ::ShowWindow(ui::WindowOf(*Form2), SW_SHOW);
        Form2->Timer1.SetEnabled(false);
    }
    void TearDown() override {
        Form2->Timer1.SetEnabled(false);
        ::ShowWindow(ui::WindowOf(*Form2), SW_HIDE);
        Form6->Hide();
    }
};

TEST_F(MainWindow, OnlyF12StartsACapture) {
    const struct {
        WPARAM key;
        UINT message;
        bool captures;
    } cases[] = {
        {VK_F12, WM_KEYDOWN, true},     {VK_F12, WM_SYSKEYDOWN, true},  // Alt+F12
        {VK_F11, WM_KEYDOWN, false},    {'A', WM_KEYDOWN, false},
        {VK_RETURN, WM_KEYDOWN, false}, {VK_ESCAPE, WM_KEYDOWN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A capture hides the window and starts the timer. Without this reset, Alt+F12 would pass
        // on what F12 left behind, and F11 would seem to capture.
        SetUp();
        ::SendMessageW(ui::WindowOf(*Form2), c.message, c.key, 0);
        EXPECT_EQ(Form2->Timer1.Enabled(), c.captures);
        EXPECT_EQ(Form2->Visible(), !c.captures);
    }
}

TEST_F(MainWindow, TheInformationPictureShowsOneAboutWindow) {
    Form2->Image1Click();
    // The second click must reuse the window that the first one showed, not add another.
    Form2->Image1Click();
    EXPECT_TRUE(Form6->Visible());
    int shown = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM count) {
            wchar_t caption[64] = {};
            ::GetWindowTextW(window, caption, 64);
            // The callback captures nothing, as a Windows callback can't, so the counter comes in
            // through the LPARAM.
            if (::IsWindowVisible(window) && std::wstring(caption) == L"О программе") {
                ++*reinterpret_cast<int*>(count);
            }
            // TRUE carries on the enumeration, so a second window with the same caption would be
            // counted.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 1);
}

TEST_F(MainWindow, ClosingTheAboutWindowOnlyHidesIt) {
    Form6->Show();
    ::SendMessageW(ui::WindowOf(*Form6), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Form6->Visible());
    // The default answer to WM_CLOSE destroys the window; the handle must stay valid for the form
    // to be shown again.
    EXPECT_TRUE(::IsWindow(ui::WindowOf(*Form6)));
}

TEST_F(MainWindow, AMinimisedAboutWindowComesBackRestored) {
    // Owned, it has no taskbar button: the information picture is the only way back.
    Form6->Show();
    const HWND about = ui::WindowOf(*Form6);
    ::ShowWindow(about, SW_MINIMIZE);
    // Without a window that is really minimised, the checks after the click would prove nothing.
    ASSERT_TRUE(::IsIconic(about));
    Form2->Image1Click();
    EXPECT_FALSE(::IsIconic(about));
    EXPECT_TRUE(Form6->Visible());
}

}  // namespace
