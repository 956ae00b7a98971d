// The settings window sizes the capture surface from what was typed, or reports the typing error.
#include <gtest/gtest.h>

#include <windows.h>

#include "ReportCatcher.h"
#include "ui/Screen.h"
#include "ui/win32/Native.h"
#include "windows/Настройки/TForm5.h"
#include "windows/Снимарь2/TForm2.h"

namespace {

// Form2 and Form5 are globals that outlive each test, so TearDown undoes what a test did to them.
// The first test leaves the surface at 640 by 480, and the second compares it with the screen
// size.
class SettingsWindow : public testing::Test {
protected:
    void TearDown() override {
        Form2->Image2.SetWidth(ui::Screen::Width());
        Form2->Image2.SetHeight(ui::Screen::Height());
        Form5->Hide();
    }
};

TEST_F(SettingsWindow, SizesTheCaptureSurfaceHeightFromTheFirstFieldWidthFromTheSecond) {
    // Leading blanks, a plus sign and hexadecimal after "$", "x" or "0x" all count as integers:
    // "$320" is 3*256 + 2*16 = 800, and "0x1E0" is 256 + 224 = 480.
    const struct {
        const char16_t* height;
        const char16_t* width;
        int expectedHeight;
        int expectedWidth;
    } cases[] = {
        {u"480", u"640", 480, 640},
        {u"  +600", u"$320", 600, 800},
        {u"0x1E0", u"x280", 480, 640},
    };
    for (const auto& c : cases) {
        Form5->Show();
        Form5->Edit1.SetText(c.height);
        Form5->Edit2.SetText(c.width);
        ReportCatcher catcher;
        Form5->Button1Click();
        EXPECT_FALSE(catcher.Finish());
        EXPECT_EQ(Form2->Image2.Height(), c.expectedHeight);
        EXPECT_EQ(Form2->Image2.Width(), c.expectedWidth);
        EXPECT_FALSE(Form5->Visible());
    }
}

TEST_F(SettingsWindow, TextThatIsNoIntegerIsReportedOnceAndChangesNothing) {
    // Each pair has one good field, so a bad one on either side must keep both sizes from
    // changing. A blank after the digits is an error, though blanks before them are not.
    const char16_t* bad[][2] = {
        {u"abc", u"640"}, {u"480", u"12 "}, {u"", u"640"}, {u"480", u"1.5"}};
    const HWND button = Form5->Button1.GetNative().window;
    for (const auto& pair : bad) {
        Form5->Show();
        Form5->Edit1.SetText(pair[0]);
        Form5->Edit2.SetText(pair[1]);
        ReportCatcher catcher;
        // Through the button, as a user's click arrives.
        ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
        catcher.Finish();
        EXPECT_EQ(catcher.Count(), 1);
        EXPECT_NE(catcher.Text().find(L"не целое число"), std::wstring::npos);
        EXPECT_EQ(Form2->Image2.Width(), ui::Screen::Width());
        EXPECT_EQ(Form2->Image2.Height(), ui::Screen::Height());
        EXPECT_TRUE(Form5->Visible());
    }
}

// An edit control asks its parent for colours with WM_CTLCOLOREDIT. Sending that message with a
// memory DC shows the answer without painting: the brush is returned, the two colours are left in
// the DC.
TEST_F(SettingsWindow, TheFieldsAreDrawnInTheirLayoutsColours) {
    const HWND field = Form5->Edit1.GetNative().window;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(field), WM_CTLCOLOREDIT,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(field)));
    EXPECT_EQ(brush, ::GetSysColorBrush(COLOR_WINDOWTEXT));
    EXPECT_EQ(::GetBkColor(dc), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(::GetTextColor(dc), ::GetSysColor(COLOR_WINDOW));
    ::DeleteDC(dc);
}

}  // namespace
