#pragma once
// Premultiplied "over" on 32-bit ARGB pixels with the very sums pixman (cairo's rasteriser)
// makes: x * a / 255 rounded exactly, then a saturating add. Blending here or through cairo
// gives the same bytes, so the drawing layer can blend big plain areas itself. Internal to
// the drawing layer.
#include <cstdint>

namespace pf {

uint32_t OverPixel(uint32_t src, uint32_t dst);
// dst[i] = src[i] over dst[i]; transparent sources leave the pixel as it was.
void BlendOver(uint32_t* dst, const uint32_t* src, int n);
// Every pixel of [p, end) = color over it (eight at a time where the processor can).
void FillOver(uint32_t* p, uint32_t* end, uint32_t color);

}  // namespace pf
