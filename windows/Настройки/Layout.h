/*
 * Compile-time positions, captions and font sizes that TForm5's constructor hands to the form and
 * its controls; bounds are left, top, width and height.
 */
#pragma once
// The settings window as designed at 96 dpi.
#include "ui/Layout.h"

namespace form5 {

using ui::SysColour;

inline constexpr ui::FormLayout Form{
    .caption = u"Настройки",
    .clientWidth = 335,
    .clientHeight = 163,
    .background = SysColour::MenuText,
    .fontHeight = 11,
};

inline constexpr ui::LabelLayout Label1{.bounds = {8, 8, 322, 18},
                                        .caption = u"Введите разрешение экрана вашего монитора",
                                        .fontHeight = 15};
inline constexpr ui::LabelLayout Label2{
    .bounds = {8, 40, 55, 18}, .caption = u"Высота:", .fontHeight = 15};
inline constexpr ui::LabelLayout Label3{
    .bounds = {8, 72, 59, 18}, .caption = u"Ширина:", .fontHeight = 15};
// In tab order.
inline constexpr ui::EditLayout Edit1{.bounds = {73, 41, 121, 21}};
// Shares a row with Label3, the width caption, and Button1Click reads it as the width, so the rows
// can't be swapped here alone. Label3 ends at 8 + 59 = 67, left of 73.
inline constexpr ui::EditLayout Edit2{.bounds = {73, 73, 121, 21}};
inline constexpr ui::ButtonLayout Button1{.bounds = {104, 120, 75, 25}, .caption = u"Сохранить"};

}  // namespace form5
