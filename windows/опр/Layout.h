#pragma once
// The About window as designed at 96 dpi. The two black pictures lie above the address and leave
// only its middle stretch to see and to click.
#include <string_view>

#include "ui/Layout.h"

namespace form6 {

using ui::Cursor;
using ui::SysColour;

inline constexpr ui::FormLayout Form{
    .caption = u"О программе",
    .clientWidth = 339,
    .clientHeight = 402,
    .background = SysColour::WindowText,
    .fontHeight = 11,
};

inline constexpr ui::LabelLayout Label1{.bounds = {120, 16, 94, 16}, .caption = u"Снимарь 1.1"};
inline constexpr ui::LabelLayout Label2{.bounds = {152, 38, 28, 16}, .caption = u"2012"};
inline constexpr ui::PictureLayout Image1{.bounds = {72, 72, 185, 161}, .resource = u"SIGNATURE"};
inline constexpr ui::LabelLayout Label3{.bounds = {136, 263, 57, 16}, .caption = u"По заказу"};
inline constexpr ui::LabelLayout Label4{.bounds = {-24, 320, 267, 30},
                                        .caption = u"www.example.org",
                                        .fontHeight = 25,
                                        .cursor = Cursor::Hand};
inline constexpr ui::PictureLayout Image2{.bounds = {0, 296, 113, 105}, .resource = u"BLACK"};
inline constexpr ui::PictureLayout Image3{.bounds = {232, 296, 105, 105}, .resource = u"BLACK"};

// Where the address leads.
inline constexpr std::u16string_view HomePage = u"https://www.example.org/";

}  // namespace form6
