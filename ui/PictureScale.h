#pragma once
// A layout's picture at the layout's scale, so that it keeps its size beside the scaled texts and
// fills its scaled box as it filled the designed one.
#include "ui/LayoutScale.h"
#include "ui/pixels/Pixels.h"

namespace ui {

// The picture with each side scaled as the layout's sizes are (the design's scale returns it as it
// is). Each new pixel is the mean of the pixels it covers, weighted by how much of it each covers:
// at a whole factor that repeats every pixel (no edge softens), at any other only the pixels
// across an edge mix, and no colour leaves the range of its neighbours, so a solid picture stays
// solid. Transparent pixels lend no colour.
pixels::Pixels ScalePicture(const pixels::Pixels& source, const LayoutScale& scale);

}  // namespace ui
