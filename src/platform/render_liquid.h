#pragma once
// Metaball liquid on the CPU: drops add soft radial blobs to a coarse density grid, the
// threshold of that field is the merged surface. The grid is coarse for speed; the picture
// is shaded per screen pixel from the grid's interpolated distance-to-surface, so the
// outline is smooth at any cell size. Any renderer draws the resulting image unscaled.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace pf {

// Surface: a liquid with an edge, a light rim on top and a darker depth (water, lava).
// Cloud: no edge, opacity follows the density (gas).
enum class LiquidStyle { Surface, Cloud };

struct LiquidImage {
  int x = 0, y = 0;               // top-left in screen pixels
  int width = 0, height = 0;      // in pixels
  std::vector<uint32_t> pixels;   // premultiplied 0xAARRGGBB words, rows top to bottom
  bool Empty() const { return width <= 0 || height <= 0; }
};

class LiquidField {
 public:
  // A drop of radius r reaches out to kInfluence * r; an isolated drop's surface sits at
  // about 1.1 r, and drops up to ~3.7 r apart join, so a falling stream reads as one.
  static constexpr float kInfluence = 3.0f;
  static constexpr float kThreshold = 0.75f;

  explicit LiquidField(int cellPx = 3);

  void Begin();
  void AddDrop(Vec2 centerPx, float radiusPx);
  size_t DropCount() const { return drops_.size(); }

  // Colours the field over the drops' bounds, clipped to the view. The grid is anchored to
  // screen multiples of the cell size so the surface does not shimmer as the bounds move.
  const LiquidImage& Resolve(int viewW, int viewH, Color body, Color rim, LiquidStyle style = LiquidStyle::Surface);

  // Field value at a screen point from the last Resolve (0 outside the grid).
  float DensityAt(Vec2 screenPx) const;

 private:
  struct Drop { float x, y, r; };
  void Splat();
  std::vector<Drop> drops_;
  int cellPx_;
  int gx0_ = 0, gy0_ = 0, gw_ = 0, gh_ = 0;  // the grid, in cells
  std::vector<float> density_;
  std::vector<float> dist_, up_;  // per cell: px inside the surface, how much it faces up
  std::vector<uint32_t> lut_;     // colours of the last Resolve
  LiquidImage image_;
};

}  // namespace pf
