/*
 * Compile-time geometry and captions that TForm2's constructor passes to its base form and to the
 * members of the same names. Timer1Interval, kept beside them, paces the capture rather than the
 * layout.
 */
#pragma once
// The main window as designed at 96 dpi.
#include "ui/Layout.h"

namespace form2 {

using ui::Cursor;
using ui::SysColour;

inline constexpr ui::FormLayout Form{
    .caption = u"Снимарь",
    .clientWidth = 345,
    .clientHeight = 160,
    .background = SysColour::WindowText,
    .fontHeight = 11,
    .icon = u"WINDOWICON",
};

// Sized to the screen when the form is created.
inline constexpr ui::PictureLayout Image2{.bounds = {327, 305, 0, 0}, .visible = false};
inline constexpr ui::PictureLayout Image4{
    .bounds = {247, 9, 38, 33}, .resource = u"ARROWS", .cursor = Cursor::Hand};
inline constexpr ui::LabelLayout Label4{.bounds = {8, 48, 233, 16},
                                        .caption = u"Чтобы сделать скриншот, нажмите F12"};
inline constexpr ui::LabelLayout Label5{
    .bounds = {8, 70, 331, 16}, .caption = u"Не волнуйтесь это окно на скриншоте не отобразиться."};
inline constexpr ui::PictureLayout Image1{
    .bounds = {291, 8, 41, 33}, .resource = u"INFO", .cursor = Cursor::Hand};
inline constexpr ui::LabelLayout Label6{
    .bounds = {8, 92, 319, 16}, .caption = u"Если не используете программу, то можете свернуть "};
inline constexpr ui::LabelLayout Label7{.bounds = {8, 114, 196, 16},
                                        .caption = u"в трею по нажатию этой кнопки:"};
// Illustrates Label7's sentence, which ends at 8 + 196 = 204, just left of it. It repeats Image4's
// picture, but of the two only Image4 gets a click handler.
inline constexpr ui::PictureLayout Image5{.bounds = {217, 114, 46, 41}, .resource = u"ARROWS"};
// Hidden, and at x 485 outside the 345 wide client area. Timer1Timer passes the shot's file name
// through its caption.
inline constexpr ui::LabelLayout Label2{
    .bounds = {485, 50, 31, 13}, .caption = u"Label2", .visible = false};

// The wait between F12 and the shot: FormKeyDown hides the window and starts the timer, whose tick
// copies the screen. Too short a value could catch the window still showing.
inline constexpr unsigned Timer1Interval = 500;

}  // namespace form2
