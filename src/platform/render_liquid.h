#pragma once
// Metaball liquid on the CPU: drops add soft radial blobs to a coarse density grid, the
// threshold of that field is the merged surface. The result is a small RGBA image that any
// renderer (software surface or GPU window) draws scaled with linear filtering, so both
// backends show the same picture.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace pf {

struct LiquidImage {
  int cellPx = 3;                 // screen pixels per grid cell
  int cellX = 0, cellY = 0;       // grid origin in cells (screen px = cell * cellPx)
  int width = 0, height = 0;      // in cells
  std::vector<uint8_t> rgba;      // width * height * 4, straight alpha, rows top to bottom
  bool Empty() const { return width <= 0 || height <= 0; }
};

class LiquidField {
 public:
  // A drop of radius r reaches out to kInfluence * r; an isolated drop's surface sits at
  // about 1.1 r so neighbouring drops of a settled pile always merge.
  static constexpr float kInfluence = 2.0f;
  static constexpr float kThreshold = 0.49f;

  explicit LiquidField(int cellPx = 3);

  void Begin();
  void AddDrop(Vec2 centerPx, float radiusPx);
  size_t DropCount() const { return drops_.size(); }

  // Colours the field over the drops' bounds, clipped to the view. The grid is anchored to
  // screen multiples of the cell size so the surface does not shimmer as the bounds move.
  const LiquidImage& Resolve(int viewW, int viewH, Color body, Color rim);

  // Field value at a screen point from the last Resolve (0 outside the grid).
  float DensityAt(Vec2 screenPx) const;

 private:
  struct Drop { float x, y, r; };
  std::vector<Drop> drops_;
  std::vector<float> density_;
  LiquidImage image_;
};

}  // namespace pf
