#pragma once
// Metaball liquid on the CPU: drops add soft radial blobs to a coarse density grid, the
// threshold of that field is the merged surface. The grid is coarse for speed; the picture
// is shaded per screen pixel from the grid's interpolated distance-to-surface, so the
// outline is smooth at any cell size. The colours are blended straight into the frame:
// only pixels near the surface are shaded one by one, the inside is one colour, and
// pixels outside the liquid are never touched.
#include <cstdint>
#include <vector>

#include "platform/core/types.h"

namespace pf {

// Surface: a liquid with an edge, a light rim on top and a darker depth (water, lava).
// Cloud: no edge, opacity follows the density (gas).
enum class LiquidStyle { Surface, Cloud };

// Marks inside a liquid that tell it from the others by shape and light, not only by colour.
// Glow: a bright core in a soft halo (lava's bubbles). Spore: a dark ring round a pale core
// (poison). Patch: a soft-edged blot of the edge colour (lava's crust).
enum class LiquidMarkShape { Glow, Spore, Patch };
struct LiquidMark {
  Vec2 center;  // px
  float radius = 0;
  LiquidMarkShape shape = LiquidMarkShape::Glow;
  Color core, edge;
};

// A frame to draw into: premultiplied 0xAARRGGBB words (cairo's image format), rows top to
// bottom, and the box that may be drawn, [clipX0, clipX1) x [clipY0, clipY1).
struct LiquidTarget {
  uint32_t* pixels = nullptr;
  int stride = 0;  // words per row
  int width = 0, height = 0;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

// Pixels a draw may have changed: [x0, x1) x [y0, y1).
struct LiquidBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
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
  // A mark to draw over the liquid after it, in the order added (see DrawMarks); cleared by Begin.
  void AddMark(const LiquidMark& mark);
  size_t MarkCount() const { return marks_.size(); }

  // Works out the field over the drops' bounds (clipped to the target) and blends its colours
  // over the target inside the clip, as cairo's "over" does. The grid is anchored to screen
  // multiples of the cell size so the surface does not shimmer as the bounds move.
  LiquidBox Draw(const LiquidTarget& target, Color body, Color rim, LiquidStyle style = LiquidStyle::Surface);

  // Blends the marks over the target inside the clip, each only where the last Draw put
  // liquid and fading out towards its edge, so a mark never shows outside the liquid.
  LiquidBox DrawMarks(const LiquidTarget& target, LiquidStyle style);

  // The next Draw works the field out again even for the same drops (a benchmark drawing one
  // frozen frame over and over times what a moving liquid costs).
  void ForgetField() { fieldValid_ = false; }

  // Field value at a screen point from the last Draw (0 outside the grid).
  float DensityAt(Vec2 screenPx) const;

 private:
  struct Drop { float x, y, r; };
  // What a square between four cell centres holds: nothing, only deep inside, or the surface.
  enum Span : uint8_t { kSpanOutside, kSpanDeep, kSpanEdge };
  // Two rows of cells and where a pixel row lies between them (0 at the first).
  struct Band {
    const float *d0, *d1;  // distance to the surface
    const float *f0, *f1;  // density
    const float *u0, *u1;  // facing up
    float ty;
  };
  // The steps of a Draw, in order. PlaceGrid: the cells the drops reach, clipped to the view
  // (false when none).
  bool PlaceGrid(int viewW, int viewH);
  void Splat();
  // Per cell: distance to the surface and how much it faces up.
  void FindDistances();
  void BuildColors(Color body, Color rim, LiquidStyle style);
  float SmoothDensityAt(float x, float y) const;  // bilinear between cell centres
  // Per pixel column of the grid's `pw` pixels: its square and its place in it.
  void PlaceColumns(int pw);
  // The runs of deep and of surface squares between two rows of cells, in [xLo, xHi).
  void FindRuns(const float* a0, const float* a1, bool isCloud, int xLo, int xHi);
  // Shades and blends every pixel row of the clip; the rows it touched.
  LiquidBox ShadeRows(const LiquidTarget& target, bool isCloud, int px0, int py0, int cx0, int cy0, int cx1, int cy1);
  // Colours of one surface square's pixels [xs, e) of a row into `colors`.
  void ShadeSquare(const Band& band, bool isCloud, int i, int xs, int e, uint32_t* colors) const;
  std::vector<Drop> drops_;
  std::vector<LiquidMark> marks_;
  // The drops and view the grid was last worked out for.
  std::vector<Drop> fieldDrops_;
  int fieldW_ = 0, fieldH_ = 0;
  bool fieldValid_ = false;
  int cellPx_;
  int gx0_ = 0, gy0_ = 0, gw_ = 0, gh_ = 0;  // the grid, in cells
  std::vector<float> density_;
  std::vector<float> dist_, up_;  // per cell: px inside the surface, how much it faces up
  // A run of squares of one kind in the current row of squares, clipped to pixels [x0, x1).
  struct Run {
    Span kind;
    int i0, i1;  // first and last square
    int x0, x1;
  };
  std::vector<Run> runs_;
  std::vector<int> squareEnd_;    // per square: the pixel column past its last one
  std::vector<uint32_t> rowColors_;  // shaded pixels of one row, before blending
  std::vector<float> columnT_;       // per pixel column: its place between two cell centres
  // Colours by (distance, facing up) or by cloud density, kept while the colours stay.
  std::vector<uint32_t> lut_;
  uint32_t deepColor_ = 0;
  int sdCount_ = 0;
  float deepFrom_ = 0;
  bool lutValid_ = false;
  Color lutBody_, lutRim_;
  LiquidStyle lutStyle_ = LiquidStyle::Surface;
};

}  // namespace pf
