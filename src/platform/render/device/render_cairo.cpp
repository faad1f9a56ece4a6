/*
 * Turns straight-alpha pixels into cairo's premultiplied words and back, row by row, since pitch
 * and stride may exceed the visible width. The inward path returns a new image the caller must
 * destroy; the outward one fills a caller's buffer of at least width * height * 4 bytes. Eight-bit
 * rounding can lose a little on the way round.
 */
#include "platform/render/device/render_cairo.h"

#include <cairo.h>

#include <cstring>

namespace pf {

cairo_surface_t* CairoImageFromPixels(const uint8_t* px, int w, int h, int pitch, PixelOrder order) {
  if (!px || w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // On failure cairo returns an error surface rather than null, so only the status tells.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = px + static_cast<size_t>(y) * pitch;
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t r, g, b, a;
      if (order == PixelOrder::RGBA) {
        r = in[4 * x]; g = in[4 * x + 1]; b = in[4 * x + 2]; a = in[4 * x + 3];
      } else {
        uint32_t v;
        std::memcpy(&v, in + 4 * x, 4);
        a = v >> 24; r = (v >> 16) & 255; g = (v >> 8) & 255; b = v & 255;
      }
      if (a != 255) {
        // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Cairo has to be told about pixels written directly into its memory.
  cairo_surface_mark_dirty(s);
  return s;
}

void CairoImageToRGBA(cairo_surface_t* s, uint8_t* out) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  const bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x, out += 4) {
      uint32_t v = in[x];
      uint32_t a = opaque ? 255 : v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
      // Zero alpha would divide by zero, so those pixels keep their stored colour.
      if (a != 255 && a != 0) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      // A colour above its alpha overshoots: 130 at alpha 128 gives 259, cut to 255.
      out[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
      out[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
      out[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
      out[3] = static_cast<uint8_t>(a);
    }
  }
}

}  // namespace pf
