#include "platform/render_liquid.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline uint8_t Byte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

}  // namespace

LiquidField::LiquidField(int cellPx) { image_.cellPx = std::max(1, cellPx); }

void LiquidField::Begin() { drops_.clear(); }

void LiquidField::AddDrop(Vec2 c, float r) {
  if (!(r > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
  drops_.push_back({c.x, c.y, r});
}

const LiquidImage& LiquidField::Resolve(int viewW, int viewH, Color body, Color rim) {
  LiquidImage& im = image_;
  const int cell = im.cellPx;
  const float fcell = static_cast<float>(cell);
  im.width = im.height = 0;
  if (drops_.empty() || viewW <= 0 || viewH <= 0) return im;

  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const Drop& d : drops_) {
    float R = d.r * kInfluence;
    minX = std::min(minX, d.x - R);
    minY = std::min(minY, d.y - R);
    maxX = std::max(maxX, d.x + R);
    maxY = std::max(maxY, d.y + R);
  }
  // One spare cell on each side keeps the filtered edge fully transparent.
  int gx0 = std::max(static_cast<int>(std::floor(minX / fcell)) - 1, 0);
  int gy0 = std::max(static_cast<int>(std::floor(minY / fcell)) - 1, 0);
  int gx1 = std::min(static_cast<int>(std::ceil(maxX / fcell)) + 1, (viewW + cell - 1) / cell);
  int gy1 = std::min(static_cast<int>(std::ceil(maxY / fcell)) + 1, (viewH + cell - 1) / cell);
  if (gx1 <= gx0 || gy1 <= gy0) return im;
  const int w = gx1 - gx0, h = gy1 - gy0;
  im.cellX = gx0;
  im.cellY = gy0;
  im.width = w;
  im.height = h;
  density_.assign(static_cast<size_t>(w) * h, 0.0f);

  // Splat: k(u) = (1 - u)^2 with u = d^2 / R^2, sampled at cell centres.
  for (const Drop& d : drops_) {
    float R = d.r * kInfluence;
    float invR2 = 1.0f / (R * R);
    // Drop centre in grid coordinates where cell i's centre is at i.
    float cx = d.x / fcell - 0.5f - static_cast<float>(gx0);
    float cy = d.y / fcell - 0.5f - static_cast<float>(gy0);
    float Rc = R / fcell;
    int i0 = std::max(static_cast<int>(std::ceil(cx - Rc)), 0);
    int i1 = std::min(static_cast<int>(std::floor(cx + Rc)), w - 1);
    int j0 = std::max(static_cast<int>(std::ceil(cy - Rc)), 0);
    int j1 = std::min(static_cast<int>(std::floor(cy + Rc)), h - 1);
    float scale = fcell * fcell * invR2;  // cell units squared to u
    for (int j = j0; j <= j1; ++j) {
      float dy = static_cast<float>(j) - cy;
      float uy = dy * dy * scale;
      if (uy >= 1.0f) continue;
      float* row = &density_[static_cast<size_t>(j) * w];
      for (int i = i0; i <= i1; ++i) {
        float dx = static_cast<float>(i) - cx;
        float u = uy + dx * dx * scale;
        if (u < 1.0f) {
          float k = 1.0f - u;
          row[i] += k * k;
        }
      }
    }
  }

  // Colour: signed distance to the surface from the field and its gradient gives an
  // antialiased edge and a rim of constant width. The rim is wider on upward faces, and the
  // body darkens with depth, which reads as a glossy liquid lit from above.
  im.rgba.resize(static_cast<size_t>(w) * h * 4);
  const float T = kThreshold;
  const float inv2c = 1.0f / (2.0f * fcell);
  const float rimPx = std::max(4.0f, 1.5f * fcell);
  const uint8_t rimR = Byte(rim.r), rimG = Byte(rim.g), rimB = Byte(rim.b);
  for (int j = 0; j < h; ++j) {
    const float* row = &density_[static_cast<size_t>(j) * w];
    const float* up = j > 0 ? row - w : row;
    const float* dn = j < h - 1 ? row + w : row;
    uint8_t* out = &im.rgba[static_cast<size_t>(j) * w * 4];
    for (int i = 0; i < w; ++i, out += 4) {
      float f = row[i];
      // Far below the surface: transparent, coloured like the rim so filtering has no dark fringe.
      if (f < T * 0.5f) {
        out[0] = rimR; out[1] = rimG; out[2] = rimB; out[3] = 0;
        continue;
      }
      float gx = ((i < w - 1 ? row[i + 1] : f) - (i > 0 ? row[i - 1] : f)) * inv2c;
      float gy = (dn[i] - up[i]) * inv2c;
      float g = std::sqrt(gx * gx + gy * gy);
      float sd = g > 1e-5f ? (f - T) / g : (f > T ? 1e3f : -1e3f);  // px inside the surface
      // That estimate only holds near the surface; deep inside a pile it would pick out the
      // ripples between drops, so fade it to "deep" as the field rises well above threshold.
      sd += (1e3f - sd) * Smooth(T + 0.4f, T + 0.9f, f);
      float a = Clamp01(0.5f + sd / fcell);
      if (a <= 0.0f) {
        out[0] = rimR; out[1] = rimG; out[2] = rimB; out[3] = 0;
        continue;
      }
      float upness = g > 1e-5f ? Clamp01(gy / g) : 0.0f;  // surface facing up: field rises downward
      float rimEdge = rimPx * (0.5f + 1.2f * upness);
      float rimW = 1.0f - Smooth(rimEdge * 0.6f, rimEdge, sd);
      // Depth by distance from the surface, not by raw density, so the inside of a pile of
      // drops stays an even colour instead of showing every drop.
      float depth = Smooth(rimEdge, rimEdge * 3.0f, sd) * 0.2f;
      float br = body.r * (1 - depth), bg = body.g * (1 - depth), bb = body.b * (1 - depth);
      // A faint sheen just under the upper rim.
      float sheen = upness * upness * (Smooth(rimEdge, rimEdge * 1.4f, sd) - Smooth(rimEdge * 1.8f, rimEdge * 2.6f, sd));
      br += (rim.r - br) * sheen * 0.5f;
      bg += (rim.g - bg) * sheen * 0.5f;
      bb += (rim.b - bb) * sheen * 0.5f;
      out[0] = Byte(br + (rim.r - br) * rimW);
      out[1] = Byte(bg + (rim.g - bg) * rimW);
      out[2] = Byte(bb + (rim.b - bb) * rimW);
      out[3] = Byte(a * (body.a + (rim.a - body.a) * rimW));
    }
  }
  return im;
}

float LiquidField::DensityAt(Vec2 p) const {
  const LiquidImage& im = image_;
  if (im.Empty()) return 0.0f;
  int i = static_cast<int>(std::floor(p.x / im.cellPx)) - im.cellX;
  int j = static_cast<int>(std::floor(p.y / im.cellPx)) - im.cellY;
  if (i < 0 || j < 0 || i >= im.width || j >= im.height) return 0.0f;
  return density_[static_cast<size_t>(j) * im.width + i];
}

}  // namespace pf
