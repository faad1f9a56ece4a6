#pragma once
// Premultiplied "over" on 32-bit ARGB pixels with the very sums pixman (cairo's rasteriser)
// makes: x * a / 255 rounded exactly, then a saturating add. Blending here or through cairo
// gives the same bytes, so the drawing layer can blend big plain areas itself. Internal to
// the drawing layer.
#include <cstdint>

namespace pf {

// The premultiplied ARGB32 pixel cairo paints for a colour with channels 0..1: each channel
// times alpha in 16 bits, rounded, then its high byte.
uint32_t SolidPixelOf(double r, double g, double b, double a);
uint32_t OverPixel(uint32_t src, uint32_t dst);
// Every channel of a premultiplied pixel times m / 255, rounded as pixman rounds (its "in"
// of a solid colour through an 8-bit coverage mask).
uint32_t ScalePixel(uint32_t px, uint32_t m);
// dst[i] = src[i] over dst[i]; transparent sources leave the pixel as it was.
void BlendOver(uint32_t* dst, const uint32_t* src, int n);
// Every pixel of [p, end) = color over it (eight at a time where the processor can).
void FillOver(uint32_t* p, uint32_t* end, uint32_t color);

}  // namespace pf
