#pragma once
// Pixel conversions between straight-alpha images (SDL surfaces, RGBA byte buffers) and
// cairo's premultiplied 32-bit images. Internal to the drawing layer.
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace pf {

enum class PixelOrder { RGBA, ARGB32 };  // ARGB32: one native-endian 0xAARRGGBB word per pixel

// A new cairo image of w x h from straight-alpha pixels; null when cairo cannot make it.
cairo_surface_t* CairoImageFromPixels(const uint8_t* pixels, int w, int h, int pitch, PixelOrder order);

// Straight-alpha RGBA bytes (rows top to bottom, tightly packed) from a cairo image.
void CairoImageToRGBA(cairo_surface_t* image, uint8_t* out);

}  // namespace pf
