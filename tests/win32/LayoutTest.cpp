// The windows are built from their layouts: scaled places, ownership, and what lies above what.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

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

// The right edge of the widest visible label.
int TextEnd(std::initializer_list<const ui::Label*> labels) {
    int end = 0;
    for (const ui::Label* label : labels) {
        if (label->Visible()) end = std::max(end, label->GetBounds().left + label->Width());
    }
    return end;
}

TEST(Layout, ClientAreasArePlacedByTheFormsScaleAndHoldTheirTexts) {
    // Scaled, a window is as wide as its scaled design or as its widest text and the margin
    // needs, whichever is wider; at the design's scale, as designed.
    const ui::LayoutScale& s2 = Form2->Scale();
    const int text2 =
        TextEnd({&Form2->Label4, &Form2->Label5, &Form2->Label6, &Form2->Label7, &Form2->Label2});
    const int width2 = s2.IsDesign() ? 345 : std::max(s2(345), text2 + s2(6));
    EXPECT_EQ(ClientOf(*Form2), (base::Bounds{0, 0, width2, s2(160)}));
    const ui::LayoutScale& s6 = Form6->Scale();
    const int text6 = TextEnd({&Form6->Label1, &Form6->Label2, &Form6->Label3, &Form6->Label4});
    const int width6 = s6.IsDesign() ? 339 : std::max(s6(339), text6 + s6(6));
    EXPECT_EQ(ClientOf(*Form6), (base::Bounds{0, 0, width6, s6(402)}));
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

// The name of the About window's control at a point, so that a failure says what lies there.
std::string AboutControlAt(int x, int y) {
    const ui::GraphicControl* found = Form6->ControlAt(x, y);
    const std::pair<const ui::GraphicControl*, const char*> names[] = {
        {&Form6->Label1, "Label1"}, {&Form6->Label2, "Label2"}, {&Form6->Image1, "Image1"},
        {&Form6->Label3, "Label3"}, {&Form6->Label4, "Label4"}, {&Form6->Image2, "Image2"},
        {&Form6->Image3, "Image3"},
    };
    for (const auto& [control, name] : names) {
        if (control == found) return name;
    }
    return found ? "another control" : "none";
}

std::string Described(base::Bounds b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) +
           "x" + std::to_string(b.height);
}

TEST(Layout, TheBlackPicturesCoverTheEndsOfTheAddress) {
    const ui::LayoutScale& s = Form6->Scale();
    // The address is sized to its text: where its font measured it, and at which scale.
    SCOPED_TRACE("Label4 at " + Described(Form6->Label4.GetBounds()) + ", Image2 at " +
                 Described(Form6->Image2.GetBounds()) + ", scale " + std::to_string(s.Numerator()) +
                 "/" + std::to_string(s.Denominator()));
    const int y = Form6->Label4.GetBounds().top + Form6->Label4.Height() / 2;
    const struct {
        int x;
        const char* expected;
    } spots[] = {
        {s(10), "Image2"},
        {s(112), "Image2"},
        {s(113), "Label4"},
        {s(150), "Label4"},
    };
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.x);
        EXPECT_EQ(AboutControlAt(spot.x, y), spot.expected);
    }
    EXPECT_EQ(AboutControlAt(s(240), s(320)), "Image3");
}

}  // namespace
