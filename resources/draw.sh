#!/bin/bash
# Redraws every picture and icon in this folder. The build does not run it: the outputs are
# committed, so rerun it by hand (bash resources/draw.sh) after changing a drawing.
# Needs ImageMagick 6. Shapes are drawn at a large scale and shrunk, so edges come out smooth.
set -euo pipefail
cd "$(dirname "$0")"

IM=/usr/bin/convert  # the real binary, not a wrapper that may sit earlier in PATH
BLUE='#3399FF'
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The camera, drawn on a 256 x 256 grid with a transparent background. $1: output PNG.
draw_camera() {
    local out=$1
    # Body with a vertical gradient: a gradient image cut out by a white-on-black mask.
    "$IM" -size 256x256 xc:none -fill '#5a5a5a' -stroke '#303030' -strokewidth 6 \
        -draw 'roundrectangle 74,40 150,84 10,10' \
        -draw 'roundrectangle 178,54 214,80 5,5' \
        "$tmp/top.png"
    "$IM" -size 256x256 xc:black -fill white \
        -draw 'roundrectangle 14,70 242,218 22,22' "$tmp/bodymask.png"
    "$IM" -size 256x256 gradient:'#d4d4d4-#767676' "$tmp/bodymask.png" \
        -alpha off -compose CopyOpacity -composite "$tmp/body.png"
    # Outline, a darker band, a small window at the left and the lens rings.
    "$IM" "$tmp/top.png" "$tmp/body.png" -compose Over -composite \
        -fill none -stroke '#303030' -strokewidth 7 \
        -draw 'roundrectangle 14,70 242,218 22,22' \
        -stroke none -fill '#00000030' -draw 'rectangle 18,112 238,124' \
        -fill '#e8e8e8' -stroke '#303030' -strokewidth 3 -draw 'roundrectangle 26,82 54,98 4,4' \
        -fill '#262626' -stroke none -draw 'circle 128,146 128,78' \
        -fill '#7a7a7a' -draw 'circle 128,146 128,84' \
        -fill '#0d3f8f' -draw 'circle 128,146 128,90' \
        -fill '#1f6fd6' -draw 'circle 128,146 128,100' \
        -fill "$BLUE" -draw 'circle 128,146 128,112' \
        -fill '#0a2a66' -draw 'circle 128,146 128,126' \
        -fill '#ffffffd0' -draw 'ellipse 108,124 13,9 0,360' \
        -fill '#ffffff80' -draw 'circle 148,166 148,171' \
        "$out"
}

# 1. Application icon: several sizes, 32 bpp with alpha each.
draw_camera "$tmp/camera256.png"
sizes=(128 96 64 48 32)
frames=()
for s in "${sizes[@]}"; do
    "$IM" "$tmp/camera256.png" -filter Lanczos -resize "${s}x${s}" -unsharp 0x0.6 \
        -type TrueColorAlpha "$tmp/app$s.png"
    frames+=("$tmp/app$s.png")
done
"$IM" "${frames[@]}" -strip app.ico

# 2. Window icon, 16 x 16: too small to shrink well, so it is laid out pixel by pixel as XPM.
cat >"$tmp/win16.xpm" <<'XPM'
/* XPM */
static char *win16[] = {
"16 16 11 1",
". c None", "o c #303030", "t c #5A5A5A", "f c #F0F0F0", "L c #C8C8C8",
"D c #8A8A8A", "M c #A2A2A2", "k c #262626", "B c #1F6FD6", "b c #3399FF",
"n c #0A2A66",
"................",
"................",
"....oooo........",
"...otttto..ooo..",
".oooooooooooooo.",
"oLLLLLkkkkLLLLLo",
"offLLkBBBBkLLLLo",
"oLLLkBfbbbBkLLLo",
"oDDDkBbnnbBkDDDo",
"oMMMkBbnnbBkMMMo",
"oMMMkBbbbbBkMMMo",
"oMMMMkBBBBkMMMMo",
"oMMMMMkkkkMMMMMo",
"oMMMMMMMMMMMMMMo",
".oooooooooooooo.",
"................"};
XPM
"$IM" "$tmp/win16.xpm" -type TrueColorAlpha "$tmp/win16.png"
"$IM" "$tmp/win16.png" -strip window.ico

# JPEG output: high quality, no chroma subsampling so blue edges on black stay crisp.
jpeg_opts=(-strip -quality 95 -sampling-factor 1x1)

# 3. Two stacked down-pointing outline arrows (drawn 8x larger, then shrunk).
"$IM" -size 320x264 xc:black -fill none -stroke "$BLUE" -strokewidth 1.4 -draw \
    'scale 8,8 stroke-linejoin round
     polygon 4,2 20,12 36,2 36,8 20,18 4,8
     polygon 4,14 20,24 36,14 36,20 20,30 4,20' \
    -filter Box -resize 40x33! "${jpeg_opts[@]}" arrows.jpg

# 4. Information sign: a white "i" on a filled blue circle.
"$IM" -size 304x288 xc:black -stroke none -draw \
    "scale 8,8 fill '$BLUE' circle 19,18 19,2
     fill white circle 19,10 19,12.2
     roundrectangle 17.2,14.2 20.8,27.5 0.8,0.8" \
    -filter Box -resize 38x36! "${jpeg_opts[@]}" info.jpg

# 5. Maker's name in a slanted script on black, with a small swash under it
# (a thin filled shape: this ImageMagick closes stroked open paths).
font=
for f in /usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf; do
    if [ -e "$f" ]; then font=$f; break; fi
done
[ -n "$font" ] || { echo "draw.sh: no slanted font found" >&2; exit 1; }
"$IM" -size 744x608 xc:black -font "$font" -fill "$BLUE" -pointsize 176 \
    -gravity NorthWest -annotate +30+20 'Студия' -annotate +80+220 'Снимарь' \
    -gravity None -stroke none -draw \
    'path "M 120,520 C 300,450 480,575 700,470 C 480,600 300,485 120,520 Z"' \
    -filter Lanczos -resize 186x152! "${jpeg_opts[@]}" signature.jpg

# 6. Plain black RGB background (no palette, no alpha).
"$IM" -size 177x156 xc:black -type TrueColor -define png:color-type=2 -define png:bit-depth=8 \
    -strip black.png

# 7. The icons' sizes as separate PNGs, for the Linux build and the applications menu.
/usr/bin/python3 icons.py
