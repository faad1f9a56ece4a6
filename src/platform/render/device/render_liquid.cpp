#include "platform/render/device/render_liquid.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/device/render_blend.h"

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
// Colour table steps: per pixel of distance, of facing up, and of cloud density up to kCloudMax.
constexpr int kSdSteps = 4, kUpSteps = 16, kCloudSteps = 256;
constexpr float kCloudMax = 2.4f;

}  // namespace

LiquidField::LiquidField(int cellPx) : cellPx_(std::max(1, cellPx)) {}

void LiquidField::Begin() {
  drops_.clear();
  marks_.clear();
}

void LiquidField::AddMark(const LiquidMark& m) {
  const float r = m.radius;
  // Huge marks would cost a pass over the whole frame for nothing a player could read.
  if (!(r > 0.0f) || r > 512.0f || !std::isfinite(m.center.x) || !std::isfinite(m.center.y)) return;
  marks_.push_back(m);
}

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
      int i = i0;
#if defined(__SSE2__)
      // Four cells at a time, the same sums; cells out of reach add nothing (+0 leaves a sum as it is).
      const __m128 vcx = _mm_set1_ps(cx), vuy = _mm_set1_ps(uy), vscale = _mm_set1_ps(scale), one = _mm_set1_ps(1.0f);
      for (; i + 3 <= i1; i += 4) {
        const __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3)), vcx);
        const __m128 u = _mm_add_ps(vuy, _mm_mul_ps(_mm_mul_ps(dx, dx), vscale));
        const __m128 k = _mm_sub_ps(one, u);
        const __m128 add = _mm_and_ps(_mm_cmplt_ps(u, one), _mm_mul_ps(k, k));
        _mm_storeu_ps(row + i, _mm_add_ps(_mm_loadu_ps(row + i), add));
      }
#endif
      for (; i <= i1; ++i) {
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

void LiquidField::BuildColors(Color body, Color rim, LiquidStyle style) {
  if (lutValid_ && body == lutBody_ && rim == lutRim_ && style == lutStyle_) return;
  lutValid_ = true;
  lutBody_ = body;
  lutRim_ = rim;
  lutStyle_ = style;
  const float fcell = static_cast<float>(cellPx_);
  const float rimPx = std::max(3.0f, 1.2f * fcell);
  // Past this distance inside, every pixel has the body's deep colour.
  deepFrom_ = rimPx * 1.7f * 4.0f;
  deepColor_ = Premultiplied(body.r * 0.8f, body.g * 0.8f, body.b * 0.8f, body.a);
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
  sdCount_ = static_cast<int>((deepFrom_ + 0.5f) * kSdSteps) + 2;
  if (style == LiquidStyle::Cloud) {
    lut_.resize(kCloudSteps + 1);
    for (int k = 0; k <= kCloudSteps; ++k) lut_[k] = cloud(kCloudMax * static_cast<float>(k) / kCloudSteps);
  } else {
    lut_.resize(static_cast<size_t>(sdCount_) * (kUpSteps + 1));
    for (int u = 0; u <= kUpSteps; ++u)
      for (int k = 0; k < sdCount_; ++k)
        lut_[static_cast<size_t>(u) * sdCount_ + k] =
            shade(static_cast<float>(k) / kSdSteps - 0.5f, static_cast<float>(u) / kUpSteps);
  }
}

LiquidBox LiquidField::Draw(const LiquidTarget& target, Color body, Color rim, LiquidStyle style) {
  if (drops_.empty() || target.width <= 0 || target.height <= 0 || !target.pixels) {
    gw_ = gh_ = 0;
    fieldValid_ = false;
    return {};
  }
  // The same drops on the same view make the same field: a liquid at rest, or one frame drawn
  // in parts, works it out once.
  const bool same = fieldValid_ && target.width == fieldW_ && target.height == fieldH_ &&
                    drops_.size() == fieldDrops_.size() &&
                    std::equal(drops_.begin(), drops_.end(), fieldDrops_.begin(),
                               [](const Drop& a, const Drop& b) { return a.x == b.x && a.y == b.y && a.r == b.r; });
  if (!same) {
    gw_ = gh_ = 0;
    fieldValid_ = false;
    if (!PlaceGrid(target.width, target.height)) return {};
    Splat();
    FindDistances();
    fieldDrops_ = drops_;
    fieldW_ = target.width;
    fieldH_ = target.height;
    fieldValid_ = true;
  }
  // Pixels, from cell centres by bilinear interpolation, only inside the clip.
  const int cell = cellPx_;
  const int px0 = gx0_ * cell, py0 = gy0_ * cell;
  const int pw = std::min(gw_ * cell, target.width - px0), ph = std::min(gh_ * cell, target.height - py0);
  const int cx0 = std::max({target.clipX0, px0, 0}), cy0 = std::max({target.clipY0, py0, 0});
  const int cx1 = std::min({target.clipX1, px0 + pw, target.width}), cy1 = std::min({target.clipY1, py0 + ph, target.height});
  if (pw <= 0 || ph <= 0 || cx1 <= cx0 || cy1 <= cy0) return {};
  BuildColors(body, rim, style);
  PlaceColumns(pw);
  LiquidBox touched = ShadeRows(target, style == LiquidStyle::Cloud, px0, py0, cx0, cy0, cx1, cy1);
  if (touched.y1 <= touched.y0) return {};
  // Columns: the whole clipped width of the grid (cheap to name, and cairo only needs a bound).
  touched.x0 = cx0;
  touched.x1 = cx1;
  return touched;
}

bool LiquidField::PlaceGrid(int viewW, int viewH) {
  const int cell = cellPx_;
  const float fcell = static_cast<float>(cell);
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
  if (gx1 <= gx0_ || gy1 <= gy0_) return false;
  gw_ = gx1 - gx0_;
  gh_ = gy1 - gy0_;
  return true;
}

void LiquidField::FindDistances() {
  const float fcell = static_cast<float>(cellPx_);
  const int w = gw_, h = gh_;
  // Per cell: signed distance to the surface in px (from the field and its gradient) and
  // how much the surface there faces up. Deep inside a pile the estimate would pick out the
  // ripples between drops, so it fades to "deep" as the field rises well above threshold.
  const float T = kThreshold;
  const float inv2c = 1.0f / (2.0f * fcell);
  const float farOutside = -4.0f * fcell;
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
      if (f == 0.0f && gx == 0.0f && gy == 0.0f) {  // most of the grid: nothing here
        dist[i] = farOutside;
        up[i] = 0.0f;
        continue;
      }
      float g = std::sqrt(gx * gx + gy * gy);
      float sd = g > 1e-5f ? (f - T) / g : (f > T ? kDeep : -kDeep);
      sd = std::clamp(sd, farOutside, kDeep);
      // Cells next to the surface keep the linear estimate, so the edge between them
      // interpolates straight and the outline stays smooth.
      sd += (kDeep - sd) * Smooth(T + 0.5f, T + 1.2f, f) * Smooth(1.0f * fcell, 2.5f * fcell, sd);
      dist[i] = sd;
      up[i] = g > 1e-5f ? Clamp01(gy / g) : 0.0f;
    }
  }
}

void LiquidField::PlaceColumns(int pw) {
  const int cell = cellPx_;
  const float invCell = 1.0f / static_cast<float>(cell);
  const int lastCell = std::max(gw_ - 2, 0);
  // A square's pixels run from its left cell centre to the next; the first and the last
  // square reach out to the edges of the grid. Where each pixel column sits between its
  // square's two cell centres is the same for every row. Three words of slack take the
  // four-pixel steps past the last column.
  squareEnd_.resize(static_cast<size_t>(lastCell) + 1);
  for (int i = 0; i <= lastCell; ++i) squareEnd_[i] = i == lastCell ? pw : std::min(pw, (i + 1) * cell + cell / 2);
  rowColors_.resize(static_cast<size_t>(pw) + 3);
  columnT_.assign(static_cast<size_t>(pw) + 3, 0.0f);
  for (int i = 0, x = 0; i <= lastCell; ++i)
    for (; x < squareEnd_[i]; ++x)
      columnT_[x] = Clamp01((static_cast<float>(x) + 0.5f) * invCell - 0.5f - static_cast<float>(i));
}

void LiquidField::FindRuns(const float* a0, const float* a1, bool isCloud, int xLo, int xHi) {
  const int w = gw_;
  const int lastCell = std::max(w - 2, 0);
  const int* squareEnd = squareEnd_.data();
  const float deepFrom = deepFrom_;
  runs_.clear();
  for (int i = 0; i <= lastCell; ++i) {
    const int i1 = std::min(i + 1, w - 1);
    const int xs = std::max(i == 0 ? 0 : squareEnd[i - 1], xLo), xe = std::min(squareEnd[i], xHi);
    if (xe <= xs) continue;
    float lo = std::min(std::min(a0[i], a0[i1]), std::min(a1[i], a1[i1]));
    float hi = std::max(std::max(a0[i], a0[i1]), std::max(a1[i], a1[i1]));
    Span k = isCloud ? (hi < 0.35f ? kSpanOutside : kSpanEdge)
                     : (hi <= -0.5f ? kSpanOutside : lo >= deepFrom ? kSpanDeep : kSpanEdge);
    if (k == kSpanOutside) continue;
    if (!runs_.empty() && runs_.back().kind == k && runs_.back().x1 == xs) {
      runs_.back().x1 = xe;
      runs_.back().i1 = i;
    } else {
      runs_.push_back({k, i, i, xs, xe});
    }
  }
}

LiquidBox LiquidField::ShadeRows(const LiquidTarget& target, bool isCloud, int px0, int py0, int cx0, int cy0, int cx1,
                                 int cy1) {
  const int w = gw_, h = gh_;
  const float invCell = 1.0f / static_cast<float>(cellPx_);
  const uint32_t deepColor = deepColor_;
  const int* squareEnd = squareEnd_.data();
  const int xLo = cx0 - px0, xHi = cx1 - px0;
  int bandRow = -1;
  LiquidBox touched{cx1, cy1, cx0, cy0};
  for (int y = cy0 - py0; y < cy1 - py0; ++y) {
    float gyf = (static_cast<float>(y) + 0.5f) * invCell - 0.5f;
    int j = std::clamp(static_cast<int>(std::floor(gyf)), 0, std::max(h - 2, 0));
    Band band;
    band.ty = Clamp01(gyf - static_cast<float>(j));
    int j1 = std::min(j + 1, h - 1);
    band.d0 = &dist_[static_cast<size_t>(j) * w];
    band.d1 = &dist_[static_cast<size_t>(j1) * w];
    band.f0 = &density_[static_cast<size_t>(j) * w];
    band.f1 = &density_[static_cast<size_t>(j1) * w];
    band.u0 = &up_[static_cast<size_t>(j) * w];
    band.u1 = &up_[static_cast<size_t>(j1) * w];
    // What the squares hold is the same for all pixel rows between two rows of cells: runs
    // of deep squares and of surface squares, inside the clip; the rest is never visited.
    if (j != bandRow) {
      bandRow = j;
      FindRuns(isCloud ? band.f0 : band.d0, isCloud ? band.f1 : band.d1, isCloud, xLo, xHi);
    }
    if (runs_.empty()) continue;
    const int sy = py0 + y;
    uint32_t* out = target.pixels + static_cast<size_t>(sy) * target.stride + px0;
    uint32_t* colors = rowColors_.data();
    for (const Run& run : runs_) {
      if (run.kind == kSpanDeep) {
        FillOver(out + run.x0, out + run.x1, deepColor);
        continue;
      }
      // Surface squares: shaded into the row's colours, then blended at once.
      for (int i = run.i0; i <= run.i1; ++i) {
        const int xs = std::max(i == 0 ? 0 : squareEnd[i - 1], run.x0), e = std::min(squareEnd[i], run.x1);
        ShadeSquare(band, isCloud, i, xs, e, colors);
      }
      BlendOver(out + run.x0, colors + run.x0, run.x1 - run.x0);
    }
    touched.y0 = std::min(touched.y0, sy);
    touched.y1 = std::max(touched.y1, sy + 1);
  }
  return touched;
}

float LiquidField::SmoothDensityAt(float x, float y) const {
  if (gw_ <= 0 || gh_ <= 0) return 0.0f;
  const float fcell = static_cast<float>(cellPx_);
  float gx = x / fcell - 0.5f - static_cast<float>(gx0_), gy = y / fcell - 0.5f - static_cast<float>(gy0_);
  if (gx < 0 || gy < 0 || gx > static_cast<float>(gw_ - 1) || gy > static_cast<float>(gh_ - 1)) return 0.0f;
  int i = std::min(static_cast<int>(gx), gw_ - 1), j = std::min(static_cast<int>(gy), gh_ - 1);
  int i1 = std::min(i + 1, gw_ - 1), j1 = std::min(j + 1, gh_ - 1);
  float tx = gx - static_cast<float>(i), ty = gy - static_cast<float>(j);
  const float* r0 = &density_[static_cast<size_t>(j) * gw_];
  const float* r1 = &density_[static_cast<size_t>(j1) * gw_];
  float top = r0[i] + (r0[i1] - r0[i]) * tx, bot = r1[i] + (r1[i1] - r1[i]) * tx;
  return top + (bot - top) * ty;
}

LiquidBox LiquidField::DrawMarks(const LiquidTarget& target, LiquidStyle style) {
  if (marks_.empty() || gw_ <= 0 || gh_ <= 0 || !target.pixels) return {};
  const int cx0 = std::max(target.clipX0, 0), cy0 = std::max(target.clipY0, 0);
  const int cx1 = std::min(target.clipX1, target.width), cy1 = std::min(target.clipY1, target.height);
  // Where the liquid is solid enough to carry a mark: well inside a surface, or the thicker
  // part of a cloud.
  const float from = style == LiquidStyle::Cloud ? 0.6f : kThreshold + 0.1f;
  const float full = style == LiquidStyle::Cloud ? 1.3f : kThreshold + 0.8f;
  LiquidBox touched{cx1, cy1, cx0, cy0};
  for (const LiquidMark& mark : marks_) {
    const Drop m{mark.center.x, mark.center.y, mark.radius};
    const Color core = mark.core, edge = mark.edge;
    const int x0 = std::max(static_cast<int>(std::floor(m.x - m.r - 1)), cx0);
    const int x1 = std::min(static_cast<int>(std::ceil(m.x + m.r + 1)), cx1);
    const int y0 = std::max(static_cast<int>(std::floor(m.y - m.r - 1)), cy0);
    const int y1 = std::min(static_cast<int>(std::ceil(m.y + m.r + 1)), cy1);
    if (x1 <= x0 || y1 <= y0) continue;
    const float aa = 1.0f / m.r;  // one pixel, in mark radii
    const float reach2 = (m.r + 2) * (m.r + 2);
    bool drew = false;
    for (int y = y0; y < y1; ++y) {
      uint32_t* row = target.pixels + static_cast<size_t>(y) * target.stride;
      for (int x = x0; x < x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float d2 = (px - m.x) * (px - m.x) + (py - m.y) * (py - m.y);
        if (d2 > reach2) continue;  // the corners of the box, well outside: no root taken
        const float d = std::sqrt(d2) / m.r;
        if (d >= 1.0f + aa) continue;
        float r, g, b, a;
        if (mark.shape == LiquidMarkShape::Patch) {
          r = edge.r;
          g = edge.g;
          b = edge.b;
          a = edge.a * (1.0f - Smooth(0.4f, 1.0f, d));
        } else if (mark.shape == LiquidMarkShape::Glow) {
          // A hot core, then a halo of the edge colour fading into the body.
          const float coreW = 1.0f - Smooth(0.35f, 0.55f, d);
          const float halo = 1.0f - Smooth(0.45f, 1.0f, d);
          r = edge.r + (core.r - edge.r) * coreW;
          g = edge.g + (core.g - edge.g) * coreW;
          b = edge.b + (core.b - edge.b) * coreW;
          a = halo * (edge.a + (core.a - edge.a) * coreW);
        } else {
          // A dark ring, crisp on both sides, round a pale core.
          const float ring = Smooth(0.55f - aa, 0.55f + aa, d) * (1.0f - Smooth(1.0f - aa, 1.0f + aa, d));
          const float fill = 1.0f - Smooth(0.55f - aa, 0.55f + aa, d);
          r = edge.r * ring + core.r * fill;
          g = edge.g * ring + core.g * fill;
          b = edge.b * ring + core.b * fill;
          a = edge.a * ring + core.a * fill;
          if (a > 0) {
            r /= ring + fill;
            g /= ring + fill;
            b /= ring + fill;
          }
        }
        // The density is the dear part, and `inside` is at most 1: looked up only where the
        // mark itself shows.
        if (a <= 0.004f) continue;
        const float inside = Smooth(from, full, SmoothDensityAt(px, py));
        if (inside <= 0.0f) continue;
        a *= inside;
        if (a <= 0.004f) continue;
        const uint32_t c = Premultiplied(r, g, b, a);
        BlendOver(row + x, &c, 1);
        drew = true;
      }
    }
    if (!drew) continue;
    touched.x0 = std::min(touched.x0, x0);
    touched.y0 = std::min(touched.y0, y0);
    touched.x1 = std::max(touched.x1, x1);
    touched.y1 = std::max(touched.y1, y1);
  }
  if (touched.Empty()) return {};
  return touched;
}

void LiquidField::ShadeSquare(const Band& band, bool isCloud, int i, int xs, int e, uint32_t* colors) const {
  const int i1 = std::min(i + 1, gw_ - 1);
  const float ty = band.ty;
  const float *d0 = band.d0, *d1 = band.d1, *f0 = band.f0, *f1 = band.f1, *u0 = band.u0, *u1 = band.u1;
  const float* txs = columnT_.data();
  const uint32_t* lut = lut_.data();
  const int sdCount = sdCount_;
#if defined(__SSE2__)
  // Four pixels at a time with the very sums of the one-by-one code in the #else: the
  // lanes past the square's end are written into the row's slack, then overwritten by
  // the next square or never blended.
  const float* p = isCloud ? f0 : d0;
  const float* q = isCloud ? f1 : d1;
  const __m128 vty = _mm_set1_ps(ty);
  const __m128 p0 = _mm_set1_ps(p[i]), dp = _mm_set1_ps(p[i1] - p[i]);
  const __m128 q0 = _mm_set1_ps(q[i]), dq = _mm_set1_ps(q[i1] - q[i]);
  if (isCloud) {
    const __m128 scale = _mm_set1_ps(kCloudSteps / kCloudMax), most = _mm_set1_ps(static_cast<float>(kCloudSteps));
    for (int x = xs; x < e; x += 4) {
      const __m128 tx = _mm_loadu_ps(txs + x);
      const __m128 top = _mm_add_ps(p0, _mm_mul_ps(dp, tx)), bot = _mm_add_ps(q0, _mm_mul_ps(dq, tx));
      const __m128 v = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bot, top), vty));
      const __m128i k = _mm_cvttps_epi32(_mm_min_ps(_mm_mul_ps(v, scale), most));
      colors[x] = lut[_mm_extract_epi16(k, 0)];
      colors[x + 1] = lut[_mm_extract_epi16(k, 2)];
      colors[x + 2] = lut[_mm_extract_epi16(k, 4)];
      colors[x + 3] = lut[_mm_extract_epi16(k, 6)];
    }
    return;
  }
  const __m128 a0 = _mm_set1_ps(u0[i]), da = _mm_set1_ps(u0[i1] - u0[i]);
  const __m128 b0 = _mm_set1_ps(u1[i]), db = _mm_set1_ps(u1[i1] - u1[i]);
  const __m128 kMost = _mm_set1_ps(static_cast<float>(sdCount - 1)), half = _mm_set1_ps(0.5f);
  const __m128 vSd = _mm_set1_ps(kSdSteps), vUp = _mm_set1_ps(kUpSteps), edge = _mm_set1_ps(-0.5f);
  const __m128i rowLen = _mm_set1_epi32(sdCount);
  for (int x = xs; x < e; x += 4) {
    const __m128 tx = _mm_loadu_ps(txs + x);
    const __m128 top = _mm_add_ps(p0, _mm_mul_ps(dp, tx)), bot = _mm_add_ps(q0, _mm_mul_ps(dq, tx));
    const __m128 v = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bot, top), vty));
    __m128 k = _mm_add_ps(_mm_mul_ps(_mm_add_ps(v, half), vSd), half);
    k = _mm_min_ps(_mm_max_ps(k, _mm_setzero_ps()), kMost);
    const __m128 utop = _mm_add_ps(a0, _mm_mul_ps(da, tx)), ubot = _mm_add_ps(b0, _mm_mul_ps(db, tx));
    const __m128 uv = _mm_add_ps(utop, _mm_mul_ps(_mm_sub_ps(ubot, utop), vty));
    const __m128i u = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(uv, vUp), half));
    // Row of the table: u * sdCount, small enough for 16-bit products.
    const __m128i index = _mm_add_epi32(_mm_mullo_epi16(u, rowLen), _mm_cvttps_epi32(k));
    const int outside = _mm_movemask_ps(_mm_cmple_ps(v, edge));
    colors[x] = outside & 1 ? 0u : lut[_mm_extract_epi16(index, 0)];
    colors[x + 1] = outside & 2 ? 0u : lut[_mm_extract_epi16(index, 2)];
    colors[x + 2] = outside & 4 ? 0u : lut[_mm_extract_epi16(index, 4)];
    colors[x + 3] = outside & 8 ? 0u : lut[_mm_extract_epi16(index, 6)];
  }
#else
  for (int x = xs; x < e; ++x) {
    const float tx = txs[x];
    auto lerp2 = [&](const float* p, const float* q) {
      float top = p[i] + (p[i1] - p[i]) * tx, bot = q[i] + (q[i1] - q[i]) * tx;
      return top + (bot - top) * ty;
    };
    uint32_t c;
    if (isCloud) {
      float f = lerp2(f0, f1);
      c = lut[std::min(static_cast<int>(f * (kCloudSteps / kCloudMax)), kCloudSteps)];
    } else {
      float sd = lerp2(d0, d1);
      int kk = std::clamp(static_cast<int>((sd + 0.5f) * kSdSteps + 0.5f), 0, sdCount - 1);
      int u = static_cast<int>(lerp2(u0, u1) * kUpSteps + 0.5f);
      c = sd <= -0.5f ? 0u : lut[static_cast<size_t>(u) * sdCount + kk];  // past the edge: nothing
    }
    colors[x] = c;
  }
#endif
}

float LiquidField::DensityAt(Vec2 p) const {
  if (gw_ <= 0 || gh_ <= 0) return 0.0f;
  int i = static_cast<int>(std::floor(p.x / static_cast<float>(cellPx_))) - gx0_;
  int j = static_cast<int>(std::floor(p.y / static_cast<float>(cellPx_))) - gy0_;
  if (i < 0 || j < 0 || i >= gw_ || j >= gh_) return 0.0f;
  return density_[static_cast<size_t>(j) * gw_ + i];
}

}  // namespace pf
