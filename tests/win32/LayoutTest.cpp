// The windows are built from their layouts: scaled places, ownership, and what lies above what.
#include <gtest/gtest.h>

#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/win32/Native.h"
#include "windows/Настройки/TForm5.h"
#include "windows/Снимарь2/Layout.h"
#include "windows/Снимарь2/TForm2.h"
#include "windows/опр/Layout.h"
#include "windows/опр/TForm6.h"

namespace {

// GetClientRect gives left and top as 0, so right and bottom are the width and the height.
base::Bounds ClientOf(const ui::Form& form) {
    RECT rect{};
    ::GetClientRect(ui::WindowOf(form), &rect);
    return {0, 0, rect.right, rect.bottom};
}

TEST(Layout, ClientAreasArePlacedByTheFormsScale) {
    // The scale turns the layout's own units into pixels; comparing through it lets the test hold
    // at any scale.
    const ui::LayoutScale& s2 = Form2->Scale();
    EXPECT_EQ(ClientOf(*Form2), (base::Bounds{0, 0, s2(345), s2(160)}));
    const ui::LayoutScale& s6 = Form6->Scale();
    EXPECT_EQ(ClientOf(*Form6), (base::Bounds{0, 0, s6(339), s6(402)}));
}

TEST(Layout, PicturesLieAtTheirScaledPlacesAndLabelsFitTheirText) {
    const ui::LayoutScale& s = Form2->Scale();
    EXPECT_EQ(Form2->Image4.GetBounds(), s(form2::Image4.bounds));
    EXPECT_EQ(Form2->Image1.GetBounds(), s(form2::Image1.bounds));
    EXPECT_EQ(Form2->Image5.GetBounds(), s(form2::Image5.bounds));
    // The layout fixes only where the label starts. Its size follows from the text and font, so it
    // is held to a range: wider than 100 units but lower than 30, which two lines would exceed.
    const base::Bounds label = Form2->Label4.GetBounds();
    EXPECT_EQ(label.left, s(8));
    EXPECT_EQ(label.top, s(48));
    EXPECT_GT(label.width, s(100));  // sized to its text, one line
    EXPECT_LT(label.height, s(30));
}

TEST(Layout, CaptureSurfaceHasTheScreenSizeAndHiddenPartsStayHidden) {
    EXPECT_EQ(Form2->Image2.Width(), ui::Screen::Width());
    EXPECT_EQ(Form2->Image2.Height(), ui::Screen::Height());
    EXPECT_FALSE(Form2->Image2.Visible());
    EXPECT_FALSE(Form2->Label2.Visible());
    EXPECT_EQ(Form2->Label2.Caption(), u"Label2");
    EXPECT_FALSE(Form2->TrayIcon1.Visible());
    EXPECT_FALSE(Form2->Timer1.Enabled());
    EXPECT_EQ(Form2->Timer1.Interval(), 500u);
}

TEST(Layout, TheOtherWindowsBelongToTheMainOneWhichAloneOwnsTheTaskbarButton) {
    const HWND main = ui::WindowOf(*Form2);
    EXPECT_EQ(::GetWindow(ui::WindowOf(*Form5), GW_OWNER), main);
    EXPECT_EQ(::GetWindow(ui::WindowOf(*Form6), GW_OWNER), main);
    // WS_EX_APPWINDOW puts a window on the taskbar; an owned window without it, like the two
    // others, gets no button there.
    EXPECT_NE(::GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(::GetWindowLongPtrW(ui::WindowOf(*Form6), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_TRUE(Form2->IsMainForm());
    EXPECT_FALSE(Form5->Visible());
}

TEST(Layout, TheBlackPicturesCoverTheEndsOfTheAddress) {
    const ui::LayoutScale& s = Form6->Scale();
    // Halfway down the address label, a height at which the label and the black picture compete
    // for the same points.
    const int y = Form6->Label4.GetBounds().top + Form6->Label4.Height() / 2;
    struct Spot {
        int x;
        // Compared by address: ControlAt has to return this very control, the topmost one at the
        // point.
        const ui::GraphicControl* expected;
    } spots[] = {
        {s(10), &Form6->Image2},
        {s(112), &Form6->Image2},
        {s(113), &Form6->Label4},
        {s(150), &Form6->Label4},
    };
    // The edge falls between 112, still the picture, and 113, where the label shows. Moving either
    // control or changing their order in the stack fails here.
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.x);
        EXPECT_EQ(Form6->ControlAt(spot.x, y), spot.expected);
    }
    EXPECT_EQ(Form6->ControlAt(s(240), s(320)), &Form6->Image3);
}

}  // namespace
