#include "platform/render_liquid.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline uint32_t Byte(float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); }
inline uint32_t Premultiplied(float r, float g, float b, float a) {
  a = Clamp01(a);
  return (Byte(a) << 24) | (Byte(r * a) << 16) | (Byte(g * a) << 8) | Byte(b * a);
}

constexpr float kDeep = 1e3f;  // "far inside" for the distance estimate

}  // namespace

LiquidField::LiquidField(int cellPx) : cellPx_(std::max(1, cellPx)) {}

void LiquidField::Begin() { drops_.clear(); }

void LiquidField::AddDrop(Vec2 c, float r) {
  if (!(r > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(r)) return;
  drops_.push_back({c.x, c.y, r});
}

void LiquidField::Splat() {
  const float fcell = static_cast<float>(cellPx_);
  const int w = gw_, h = gh_;
  density_.assign(static_cast<size_t>(w) * h, 0.0f);
  // k(u) = (1 - u)^2 with u = d^2 / R^2, sampled at cell centres.
  for (const Drop& d : drops_) {
    float R = d.r * kInfluence;
    float cx = d.x / fcell - 0.5f - static_cast<float>(gx0_);
    float cy = d.y / fcell - 0.5f - static_cast<float>(gy0_);
    float Rc = R / fcell;
    int i0 = std::max(static_cast<int>(std::ceil(cx - Rc)), 0);
    int i1 = std::min(static_cast<int>(std::floor(cx + Rc)), w - 1);
    int j0 = std::max(static_cast<int>(std::ceil(cy - Rc)), 0);
    int j1 = std::min(static_cast<int>(std::floor(cy + Rc)), h - 1);
    float scale = 1.0f / (Rc * Rc);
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
}

const LiquidImage& LiquidField::Resolve(int viewW, int viewH, Color body, Color rim, LiquidStyle style) {
  LiquidImage& im = image_;
  const int cell = cellPx_;
  const float fcell = static_cast<float>(cell);
  im.width = im.height = 0;
  gw_ = gh_ = 0;
  if (drops_.empty() || viewW <= 0 || viewH <= 0) return im;

  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const Drop& d : drops_) {
    float R = d.r * kInfluence;
    minX = std::min(minX, d.x - R);
    minY = std::min(minY, d.y - R);
    maxX = std::max(maxX, d.x + R);
    maxY = std::max(maxY, d.y + R);
  }
  // One spare cell on each side keeps the edge of the picture fully transparent.
  gx0_ = std::max(static_cast<int>(std::floor(minX / fcell)) - 1, 0);
  gy0_ = std::max(static_cast<int>(std::floor(minY / fcell)) - 1, 0);
  int gx1 = std::min(static_cast<int>(std::ceil(maxX / fcell)) + 1, (viewW + cell - 1) / cell);
  int gy1 = std::min(static_cast<int>(std::ceil(maxY / fcell)) + 1, (viewH + cell - 1) / cell);
  if (gx1 <= gx0_ || gy1 <= gy0_) return im;
  gw_ = gx1 - gx0_;
  gh_ = gy1 - gy0_;
  const int w = gw_, h = gh_;
  Splat();

  // Per cell: signed distance to the surface in px (from the field and its gradient) and
  // how much the surface there faces up. Deep inside a pile the estimate would pick out the
  // ripples between drops, so it fades to "deep" as the field rises well above threshold.
  const float T = kThreshold;
  const float inv2c = 1.0f / (2.0f * fcell);
  dist_.resize(density_.size());
  up_.resize(density_.size());
  for (int j = 0; j < h; ++j) {
    const float* row = &density_[static_cast<size_t>(j) * w];
    const float* upRow = j > 0 ? row - w : row;
    const float* dnRow = j < h - 1 ? row + w : row;
    float* dist = &dist_[static_cast<size_t>(j) * w];
    float* up = &up_[static_cast<size_t>(j) * w];
    for (int i = 0; i < w; ++i) {
      float f = row[i];
      float gx = ((i < w - 1 ? row[i + 1] : f) - (i > 0 ? row[i - 1] : f)) * inv2c;
      float gy = (dnRow[i] - upRow[i]) * inv2c;
      float g = std::sqrt(gx * gx + gy * gy);
      float sd = g > 1e-5f ? (f - T) / g : (f > T ? kDeep : -kDeep);
      sd = std::clamp(sd, -4.0f * fcell, kDeep);
      // Cells next to the surface keep the linear estimate, so the edge between them
      // interpolates straight and the outline stays smooth.
      sd += (kDeep - sd) * Smooth(T + 0.5f, T + 1.2f, f) * Smooth(1.0f * fcell, 2.5f * fcell, sd);
      dist[i] = sd;
      up[i] = g > 1e-5f ? Clamp01(gy / g) : 0.0f;
    }
  }

  // Pixels, from cell centres by bilinear interpolation.
  const int px0 = gx0_ * cell, py0 = gy0_ * cell;
  const int pw = std::min(w * cell, viewW - px0), ph = std::min(h * cell, viewH - py0);
  if (pw <= 0 || ph <= 0) return im;
  im.x = px0;
  im.y = py0;
  im.width = pw;
  im.height = ph;
  im.pixels.resize(static_cast<size_t>(pw) * ph);
  const float rimPx = std::max(3.0f, 1.2f * fcell);
  const float invCell = 1.0f / fcell;
  // Past this distance inside, every pixel has the body's deep colour.
  const float deepFrom = rimPx * 1.7f * 4.0f;
  const uint32_t deepColor = Premultiplied(body.r * 0.8f, body.g * 0.8f, body.b * 0.8f, body.a);
  auto shade = [&](float sd, float upness) {
    float a = Clamp01(0.5f + sd);  // one pixel of anti-aliased edge
    if (a <= 0.0f) return 0u;
    float rimEdge = rimPx * (0.5f + 1.2f * upness);
    float rimW = 1.0f - Smooth(rimEdge * 0.6f, rimEdge, sd);
    // Depth by distance from the surface, so the inside of a pile stays one even colour.
    float depth = Smooth(rimEdge, rimEdge * 4.0f, sd) * 0.2f;
    float br = body.r * (1 - depth), bg = body.g * (1 - depth), bb = body.b * (1 - depth);
    // A faint sheen just under the upper rim.
    float sheen = upness * upness * (Smooth(rimEdge, rimEdge * 1.4f, sd) - Smooth(rimEdge * 1.8f, rimEdge * 2.6f, sd));
    br += (rim.r - br) * sheen * 0.5f;
    bg += (rim.g - bg) * sheen * 0.5f;
    bb += (rim.b - bb) * sheen * 0.5f;
    return Premultiplied(br + (rim.r - br) * rimW, bg + (rim.g - bg) * rimW, bb + (rim.b - bb) * rimW,
                         a * (body.a + (rim.a - body.a) * rimW));
  };
  auto cloud = [&](float f) {
    float a = Smooth(0.35f, 1.6f, f);
    if (a <= 0.004f) return 0u;
    // Thicker parts of the cloud are lighter, as lit puffs are.
    float k = Smooth(0.6f, 2.4f, f) * 0.6f;
    return Premultiplied(body.r + (rim.r - body.r) * k, body.g + (rim.g - body.g) * k, body.b + (rim.b - body.b) * k,
                         a * (body.a + (rim.a - body.a) * k));
  };
  const bool isCloud = style == LiquidStyle::Cloud;
  // The colours by (distance, facing up) and by cloud density come from small tables made
  // once per call: per pixel there is then only the interpolation and a look-up.
  constexpr int kSdSteps = 4, kUpSteps = 16, kCloudSteps = 256;
  constexpr float kCloudMax = 2.4f;
  const int sdCount = static_cast<int>((deepFrom + 0.5f) * kSdSteps) + 2;
  if (isCloud) {
    lut_.resize(kCloudSteps + 1);
    for (int k = 0; k <= kCloudSteps; ++k) lut_[k] = cloud(kCloudMax * static_cast<float>(k) / kCloudSteps);
  } else {
    lut_.resize(static_cast<size_t>(sdCount) * (kUpSteps + 1));
    for (int u = 0; u <= kUpSteps; ++u)
      for (int k = 0; k < sdCount; ++k)
        lut_[static_cast<size_t>(u) * sdCount + k] =
            shade(static_cast<float>(k) / kSdSteps - 0.5f, static_cast<float>(u) / kUpSteps);
  }
  const uint32_t* lut = lut_.data();
  const int lastCell = std::max(w - 2, 0);
  for (int y = 0; y < ph; ++y) {
    float gyf = (static_cast<float>(y) + 0.5f) * invCell - 0.5f;
    int j = std::clamp(static_cast<int>(std::floor(gyf)), 0, std::max(h - 2, 0));
    float ty = Clamp01(gyf - static_cast<float>(j));
    int j1 = std::min(j + 1, h - 1);
    const float* d0 = &dist_[static_cast<size_t>(j) * w];
    const float* d1 = &dist_[static_cast<size_t>(j1) * w];
    const float* f0 = &density_[static_cast<size_t>(j) * w];
    const float* f1 = &density_[static_cast<size_t>(j1) * w];
    const float* u0 = &up_[static_cast<size_t>(j) * w];
    const float* u1 = &up_[static_cast<size_t>(j1) * w];
    uint32_t* out = &im.pixels[static_cast<size_t>(y) * pw];
    // Pixels go in runs that share the same four cell centres: runs wholly outside or deep
    // inside are filled at once, only those across the surface are shaded pixel by pixel.
    int x = 0;
    for (int i = 0; i <= lastCell && x < pw; ++i) {
      int i1 = std::min(i + 1, w - 1);
      int xEnd = i == lastCell ? pw : std::min(pw, (i + 1) * cell + cell / 2);
      if (xEnd <= x) continue;
      const float* a0 = isCloud ? f0 : d0;
      const float* a1 = isCloud ? f1 : d1;
      float lo = std::min(std::min(a0[i], a0[i1]), std::min(a1[i], a1[i1]));
      float hi = std::max(std::max(a0[i], a0[i1]), std::max(a1[i], a1[i1]));
      if ((isCloud && hi < 0.35f) || (!isCloud && hi <= -0.5f)) {
        std::fill(out + x, out + xEnd, 0u);
        x = xEnd;
        continue;
      }
      if (!isCloud && lo >= deepFrom) {
        std::fill(out + x, out + xEnd, deepColor);
        x = xEnd;
        continue;
      }
      for (; x < xEnd; ++x) {
        float tx = Clamp01((static_cast<float>(x) + 0.5f) * invCell - 0.5f - static_cast<float>(i));
        auto lerp2 = [&](const float* p, const float* q) {
          float top = p[i] + (p[i1] - p[i]) * tx, bot = q[i] + (q[i1] - q[i]) * tx;
          return top + (bot - top) * ty;
        };
        if (isCloud) {
          float f = lerp2(f0, f1);
          out[x] = lut[std::min(static_cast<int>(f * (kCloudSteps / kCloudMax)), kCloudSteps)];
          continue;
        }
        float sd = lerp2(d0, d1);
        if (sd <= -0.5f) {
          out[x] = 0;
          continue;
        }
        int k = std::min(static_cast<int>((sd + 0.5f) * kSdSteps + 0.5f), sdCount - 1);
        int u = static_cast<int>(lerp2(u0, u1) * kUpSteps + 0.5f);
        out[x] = lut[static_cast<size_t>(u) * sdCount + k];
      }
    }
    if (x < pw) std::fill(out + x, out + pw, 0u);
  }
  return im;
}

float LiquidField::DensityAt(Vec2 p) const {
  if (gw_ <= 0 || gh_ <= 0) return 0.0f;
  int i = static_cast<int>(std::floor(p.x / static_cast<float>(cellPx_))) - gx0_;
  int j = static_cast<int>(std::floor(p.y / static_cast<float>(cellPx_))) - gy0_;
  if (i < 0 || j < 0 || i >= gw_ || j >= gh_) return 0.0f;
  return density_[static_cast<size_t>(j) * gw_ + i];
}

}  // namespace pf
