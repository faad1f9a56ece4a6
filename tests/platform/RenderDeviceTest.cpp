#include "platform/render/device/render_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/device/render_blend.h"
#include "platform/render/device/render_shapes.h"
#include "support/TestSupport.h"

namespace pf {
namespace {

struct Rgba {
  int r, g, b, a;
};

// The channels differ from one another, so a mix-up of red and blue would be noticed. As bytes
// they are 26, 51 and 77, the numbers IsBackground looks for.
const Color kBackground{0.1f, 0.2f, 0.3f, 1};
const Color kRed{1, 0, 0, 1};

class RenderDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogToStderr(false);
    // History is shared by the process; without this, a search could find a message logged by an
    // earlier test.
    ClearLogHistory();
    std::string error;
    dev_ = RenderDevice::CreateOffscreen(200, 160, &error);
    ASSERT_TRUE(dev_) << error;
    dev_->Clear(kBackground);
  }
  void TearDown() override { SetLogToStderr(true); }

  // Reads the frame back on first use and answers from that copy afterwards. Drawing done later
  // stays unseen until Reread is called, which is why loops that clear and draw again call it each
  // time round.
  Rgba At(int x, int y) {
    if (pixels_.empty()) pixels_ = dev_->ReadPixels();
    // 200 is the frame width from SetUp: (100, 80) starts at byte (80 * 200 + 100) * 4 = 64400.
    // Points outside the frame are not checked for.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * 200 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Reread() { pixels_.clear(); }
  bool IsBackground(int x, int y) {
    Rgba p = At(x, y);
    // One step of slack, because 0.1 * 255 = 25.5 and 0.3 * 255 = 76.5 may round either way.
    return std::abs(p.r - 26) <= 1 && std::abs(p.g - 51) <= 1 && std::abs(p.b - 77) <= 1;
  }
  // Compares the three colour channels and leaves alpha out, so the alpha given in the wanted
  // value has no effect.
  bool IsColor(int x, int y, Rgba want, int tol = 3) {
    Rgba p = At(x, y);
    return std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol;
  }

  std::unique_ptr<RenderDevice> dev_;
  std::vector<uint8_t> pixels_;
};

// A shape with one pixel it must cover and one it must leave alone.
struct ShapeCase {
  const char* name;
  std::function<void(RenderDevice&)> draw;
  int inX, inY, outX, outY;
};

TEST_F(RenderDeviceTest, FilledShapesCoverTheirInsideOnly) {
  // The outside points are where a likely mistake would paint. The ellipse turned by 90 has its
  // long radius of 50 upright, so 45 below the centre is inside and 30 to the right is not. In the
  // rounded rectangle, (42, 42) is about 32 from the corner's centre at (65, 65), beyond the
  // radius of 25. Along the bar at 45 degrees, (125, 105) is 35 from the centre, within its half
  // length of 50. The capsule reaches 12 past its end, so x 158 is covered.
  const ShapeCase cases[] = {
      {"circle", [](RenderDevice& d) { d.FillCircle({100, 80}, 30, kRed); }, 100, 80, 100, 114},
      {"ellipse rotated 90", [](RenderDevice& d) { d.FillEllipse({100, 80}, 50, 10, 90, kRed); }, 100, 125, 130, 80},
      {"rounded rect corner is cut", [](RenderDevice& d) { d.FillRoundedRect({40, 40, 100, 60}, 25, kRed); }, 42, 70, 42,
       42},
      {"rotated rect", [](RenderDevice& d) { d.FillRotatedRect({100, 80}, {100, 10}, 45, kRed); }, 125, 105, 125, 80},
      {"capsule", [](RenderDevice& d) { d.FillCapsule({50, 80}, {150, 80}, 12, kRed); }, 158, 80, 100, 95},
      // An L: the notch between the arms stays empty, which a plain fan would fill.
      {"concave polygon",
       [](RenderDevice& d) { d.FillPolygon({{40, 20}, {70, 20}, {70, 110}, {160, 110}, {160, 140}, {40, 140}}, kRed); },
       55, 130, 120, 60},
      {"polygon wound the other way",
       [](RenderDevice& d) { d.FillPolygon({{40, 140}, {160, 140}, {160, 110}, {70, 110}, {70, 20}, {40, 20}}, kRed); },
       55, 30, 120, 60},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    dev_->Clear(kBackground);
    c.draw(*dev_);
    // Without this the second and later cases would be judged by the first shape's pixels.
    Reread();
    EXPECT_TRUE(IsColor(c.inX, c.inY, {255, 0, 0, 255}));
    EXPECT_TRUE(IsBackground(c.outX, c.outY));
  }
}

// Long thin shapes are cut into bands; none of them may go missing (a wall once showed
// diagonal stripes of what was behind it).
TEST(RenderCoverageTest, TallShapesAreFilledWithoutGaps) {
  auto d = RenderDevice::CreateOffscreen(100, 800);
  ASSERT_TRUE(d);
  // Both drawing paths are tried, since filling with and without soft edges could each leave seams
  // of its own.
  for (bool aa : {false, true}) {
    d->SetAntialias(aa);
    d->Clear({0, 0, 0, 1});
    d->FillRoundedRect({30, 20, 40, 720}, 18, {1, 1, 1, 1});
    d->FillRotatedRoundedRect({50, 400}, {30, 600}, 10, 3, {1, 1, 1, 1});
    std::vector<uint8_t> px = d->ReadPixels();
    int holes = 0;
    // The first shape covers x 30 to 70 and y 20 to 740 with corners of 18, so its sides are
    // straight from y 38 to 722. The scan stays within that part and a few pixels off the edges,
    // where no pixel has a reason to be less than white.
    for (int y = 40; y < 720; ++y)
      for (int x = 34; x < 66; ++x) holes += px[(static_cast<size_t>(y) * 100 + x) * 4] < 250;
    EXPECT_EQ(holes, 0) << "antialias " << aa;
  }
}

TEST_F(RenderDeviceTest, StrokeDrawsTheEdgeAndLeavesTheInside) {
  // The stroke is centred on the radius: 6 wide at 40 covers 37 to 43, so x 140 is on it and x
  // 150, 50 from the centre, is past it.
  dev_->StrokeCircle({100, 80}, 40, 6, kRed);
  dev_->DrawLine({10, 10}, {190, 10}, 4, {0, 1, 0, 1});
  EXPECT_TRUE(IsColor(140, 80, {255, 0, 0, 255}));
  EXPECT_TRUE(IsBackground(100, 80));
  EXPECT_TRUE(IsBackground(150, 80));
  EXPECT_TRUE(IsColor(100, 10, {0, 255, 0, 255}));
  EXPECT_TRUE(IsBackground(100, 16));
}

TEST_F(RenderDeviceTest, HalfTransparentFillBlendsWithWhatIsBelow) {
  dev_->FillRect({0, 0, 200, 160}, {1, 1, 1, 0.5f});
  Rgba p = At(50, 50);
  EXPECT_NEAR(p.r, (26 + 255) / 2, 3);
  EXPECT_NEAR(p.b, (77 + 255) / 2, 3);
}

TEST_F(RenderDeviceTest, GradientRunsFromTopToBottomColour) {
  dev_->FillVerticalGradient({0, 0, 200, 160}, {0, 0, 0, 1}, {1, 1, 1, 1});
  // Pixels are sampled at their centres, so the end rows come close to the end colours without
  // quite reaching them: row 159 is at 159.5 / 160, about 254.
  EXPECT_LT(At(100, 0).r, 3);
  EXPECT_GT(At(100, 159).r, 252);
  EXPECT_NEAR(At(100, 80).r, 128, 3);
}

TEST_F(RenderDeviceTest, ClipsNestByIntersection) {
  // The two clips overlap in x 50 to 100 and y 0 to 80. Of the three background probes, (25, 40)
  // and (75, 120) lie in the first clip alone and (150, 40) in the second alone, so using just one
  // of them would be caught.
  dev_->PushClip({0, 0, 100, 160});
  dev_->PushClip({50, 0, 150, 80});
  dev_->FillRect({0, 0, 200, 160}, kRed);
  dev_->PopClip();
  dev_->PopClip();
  dev_->FillCircle({180, 150}, 5, kRed);  // unclipped again
  EXPECT_TRUE(IsColor(75, 40, {255, 0, 0, 255}));
  EXPECT_TRUE(IsBackground(25, 40));
  EXPECT_TRUE(IsBackground(150, 40));
  EXPECT_TRUE(IsBackground(75, 120));
  EXPECT_TRUE(IsColor(180, 150, {255, 0, 0, 255}));
}

// An empty overlap must mean "draw nothing" and not be taken for "no clip set". Text is tried as
// well as a fill.
TEST_F(RenderDeviceTest, DisjointClipsDrawNothing) {
  dev_->PushClip({0, 0, 50, 50});
  dev_->PushClip({100, 100, 50, 50});
  dev_->FillRect({0, 0, 200, 160}, kRed);
  dev_->DrawText("hidden", 20, false, {0, 0}, TextAlignH::Left, TextAlignV::Top, kRed);
  dev_->PopClip();
  dev_->PopClip();
  for (int y = 0; y < 160; y += 10)
    for (int x = 0; x < 200; x += 10) ASSERT_TRUE(IsBackground(x, y)) << x << "," << y;
}

TEST_F(RenderDeviceTest, TextDrawsInkInsideTheMeasuredBlock) {
  // Measured with the same outline width as the draw below; the outline is part of the block, so
  // leaving it out would give a different size.
  Vec2 size = dev_->MeasureText("Level 3", 24, true, 2);
  ASSERT_GT(size.x, 40);
  ASSERT_GT(size.y, 20);
  Rect r = dev_->DrawText("Level 3", 24, true, {100, 80}, TextAlignH::Center, TextAlignV::Middle, {1, 1, 1, 1},
                          {0, 0, 0, 1}, 2);
  EXPECT_FLOAT_EQ(r.w, size.x);
  EXPECT_FLOAT_EQ(r.h, size.y);
  EXPECT_NEAR(r.x + r.w / 2, 100, 1);
  EXPECT_NEAR(r.y + r.h / 2, 80, 1);
  int white = 0, dark = 0, outside = 0;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (IsBackground(x, y)) continue;
      // Tests the pixel's centre against the block, so a pixel on the border belongs to the side
      // that holds most of it.
      if (!r.Contains({x + 0.5f, y + 0.5f})) ++outside;
      Rgba p = At(x, y);
      if (p.r > 240 && p.g > 240) ++white;
      // The background's red is 26, so a limit of 15 counts the black outline without taking in
      // the background.
      if (p.r < 15 && p.g < 15) ++dark;
    }
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(dark, 50);  // the outline
  EXPECT_EQ(outside, 0);
}

TEST_F(RenderDeviceTest, RepeatedTextReusesOneTextureAndTheCacheIsBounded) {
  for (int frame = 0; frame < 3; ++frame) {
    float alpha = 1.0f - 0.3f * frame;  // fading must not make new entries
    dev_->DrawText("Score", 20, false, {0, 0}, TextAlignH::Left, TextAlignV::Top, {1, 1, 1, alpha});
  }
  EXPECT_EQ(dev_->Text().EntryCount(), 1u);
  // 401 different strings have passed through by the end. The upper limit shows that old entries
  // are dropped, and the lower one that they go a few at a time: a cache of 256 that emptied
  // itself when full would end with about 145.
  for (int i = 0; i < 400; ++i) {
    dev_->DrawText(std::to_string(i), 12, false, {0, 0}, TextAlignH::Left, TextAlignV::Top, {1, 1, 1, 1});
  }
  EXPECT_LE(dev_->Text().EntryCount(), 256u);
  EXPECT_GT(dev_->Text().EntryCount(), 200u);
}

TEST_F(RenderDeviceTest, MissingFontDrawsNothingAndIsReportedOnce) {
  dev_->SetFontPaths("/nonexistent/regular.ttf", "/nonexistent/bold.ttf");
  // Several tries with the same missing font, so that a message logged per draw would appear more
  // than once in the search below.
  for (int i = 0; i < 3; ++i) {
    Rect r = dev_->DrawText("Hello", 20, false, {10, 10}, TextAlignH::Left, TextAlignV::Top, kRed);
    EXPECT_EQ(r.w, 0);
  }
  EXPECT_EQ(dev_->MeasureText("Hello", 20, false), Vec2(0, 0));
  EXPECT_TRUE(IsBackground(15, 15));
  const std::string& log = LogHistory();
  size_t first = log.find("cannot open font /nonexistent/regular.ttf");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("cannot open font /nonexistent/regular.ttf", first + 1), std::string::npos);
}

TEST_F(RenderDeviceTest, SavedPngLoadsBackWithTheSamePixels) {
  dev_->FillRect({0, 0, 100, 160}, kRed);
  dev_->FillRect({100, 0, 100, 160}, {0, 0, 1, 1});
  test::TempDir dir("pf-render");
  std::string path = dir / "shot.png";
  ASSERT_TRUE(dev_->SavePNG(path));

  auto other = RenderDevice::CreateOffscreen(200, 160);
  ASSERT_TRUE(other);
  TexturePtr tex = other->LoadTexture(path);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->Width(), 200);
  EXPECT_EQ(tex->Height(), 160);
  other->Clear({0, 0, 0, 1});
  other->DrawImage(tex, {0, 0, 200, 160});
  std::vector<uint8_t> px = other->ReadPixels();
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 200 + x) * 4]; };
  EXPECT_EQ(at(50, 80)[0], 255);
  EXPECT_EQ(at(50, 80)[2], 0);
  EXPECT_EQ(at(150, 80)[0], 0);
  EXPECT_EQ(at(150, 80)[2], 255);
}

TEST_F(RenderDeviceTest, SavingToAnUnwritablePathFailsWithAReason) {
  std::string error;
  EXPECT_FALSE(dev_->SavePNG("/nonexistent-dir/shot.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(RenderDeviceTest, MissingOrForeignTextureDrawsNothing) {
  TexturePtr missing = dev_->LoadTexture("/nonexistent/picture.png");
  EXPECT_FALSE(missing);
  EXPECT_NE(LogHistory().find("picture.png"), std::string::npos);
  dev_->DrawImage(missing, {0, 0, 200, 160});
  uint8_t garbage[16] = {1, 2, 3};
  // Bytes that are no image must give an empty texture, which the draw calls accept and ignore.
  EXPECT_FALSE(dev_->LoadTextureFromMemory(garbage, sizeof garbage));

  auto other = RenderDevice::CreateOffscreen(4, 4);
  std::vector<uint8_t> red(4 * 4 * 4, 255);
  TexturePtr foreign = other->CreateTexture(4, 4, red.data());
  ASSERT_TRUE(foreign);
  dev_->DrawImage(foreign, {0, 0, 200, 160});  // textures belong to one renderer
  // The device goes before its texture on purpose: drawing with the handle and then releasing it
  // must both work after the renderer that made it is gone.
  other.reset();                                // and may outlive it
  dev_->DrawImage(foreign, {0, 0, 200, 160});
  foreign.reset();
  EXPECT_TRUE(IsBackground(100, 80));
}

TEST_F(RenderDeviceTest, TextureDrawsTintedAndRotated) {
  // Plain white, so the tint alone decides the colour that appears.
  std::vector<uint8_t> white(8 * 2 * 4, 255);
  TexturePtr tex = dev_->CreateTexture(8, 2, white.data());
  ASSERT_TRUE(tex);
  // 160x20 bar turned upright about its centre (100, 80).
  dev_->DrawImage(tex.get(), {20, 70, 160, 20}, 90, {0, 1, 0, 1}, 1);
  // Upright, the bar covers x 90 to 110 over the full height. Pixel (30, 80) would be inside it if
  // it had not been turned.
  EXPECT_TRUE(IsColor(100, 20, {0, 255, 0, 255}));
  EXPECT_TRUE(IsBackground(30, 80));
}

// Liquid: the merged surface is what makes drops read as one body of water.
struct LiquidCase {
  const char* name;
  float gap;  // distance between the two drop centres, in radii
  bool merged;
};

// With a radius of 10, a gap of 2.6 puts the midpoint 13 pixels from either centre. One drop alone
// reaches about 11, so liquid there comes from the two densities adding up. At a gap of 6 the
// midpoint is 30 away and must stay clear.
TEST_F(RenderDeviceTest, LiquidDropsMergeWhenCloseAndStaySeparateWhenFar) {
  const float r = 10;
  const LiquidCase cases[] = {{"touching", 2.0f, true}, {"small gap", 2.6f, true}, {"far", 6.0f, false}};
  for (const LiquidCase& c : cases) {
    SCOPED_TRACE(c.name);
    dev_->Clear(kBackground);
    float x0 = 100 - c.gap * r / 2, x1 = 100 + c.gap * r / 2;
    dev_->BeginLiquid(0);
    dev_->AddLiquidDrop({x0, 80}, r);
    dev_->AddLiquidDrop({x1, 80}, r);
    dev_->EndLiquid({0, 0, 1, 1}, {0.5f, 0.8f, 1, 1});
    Reread();
    EXPECT_FALSE(IsBackground(static_cast<int>(x0), 80));
    EXPECT_FALSE(IsBackground(static_cast<int>(x1), 80));
    EXPECT_EQ(!IsBackground(100, 80), c.merged);
    EXPECT_TRUE(IsBackground(100, 80 + static_cast<int>(3 * r)));
  }
}

TEST_F(RenderDeviceTest, LiquidBodyIsDarkerThanItsRim) {
  dev_->BeginLiquid(0);
  // 25 drops, 16 apart with radius 10, overlap into one body. The probe (92, 72) is the centre of
  // the middle drop, the farthest from any edge.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) dev_->AddLiquidDrop({60.f + 16 * i, 40.f + 16 * j}, 10);
  dev_->EndLiquid({0, 0, 0.5f, 1}, {0.6f, 0.9f, 1, 1});
  Rgba centre = At(92, 72);
  EXPECT_LT(centre.g, 40);
  // Somewhere near the top edge the rim colour shows.
  bool rim = false;
  // Scans a range of rows because the exact place of the rim depends on the merged surface; the
  // top row of drops is centred at y 40.
  for (int y = 20; y < 50; ++y) rim = rim || At(92, y).g > 150;
  EXPECT_TRUE(rim);
}

// The outline is shaded per pixel, not per density cell: a lone drop's edge is a round,
// one-pixel anti-aliased circle at every angle, with no cell-sized steps.
TEST_F(RenderDeviceTest, LiquidOutlineIsSmoothAtEveryAngle) {
  dev_->BeginLiquid(0, 6);  // coarse cells: any cell-sized step would show

  dev_->AddLiquidDrop({100, 80}, 30);
  dev_->EndLiquid({1, 1, 1, 1}, {1, 1, 1, 1});
  float lo = 1e9f, hi = -1e9f;
  for (int deg = 0; deg < 360; deg += 3) {
    float a = static_cast<float>(deg) * kPi / 180, dx = std::cos(a), dy = std::sin(a);
    auto cover = [&](float d) {
      Rgba c = At(static_cast<int>(std::floor(100.5f + dx * d)), static_cast<int>(std::floor(80.5f + dy * d)));
      // Undoes the blend of white over the background: red 26 gives 0, red 255 gives 1, and values
      // between are the share of the pixel that is covered.
      return (c.r - 26) / (255.0f - 26);
    };
    // Where the coverage along the ray falls through one half is the edge.
    float edge = -1;
    // Walks outward in quarter pixels from well inside the drop and stops at the first sample
    // under one half. If none is found, edge keeps its -1 and the assertion below fails.
    for (float d = 20; d < 50 && edge < 0; d += 0.25f)
      if (cover(d) < 0.5f) edge = d;
    ASSERT_GT(edge, 0) << deg;
    // Two pixels beyond the edge must be almost clear and two pixels within mostly covered, which
    // limits how wide the soft band may be.
    EXPECT_LT(cover(edge + 2), 0.05f) << "soft edge at " << deg;
    EXPECT_GT(cover(edge - 2), 0.6f) << "soft edge at " << deg;
    lo = std::min(lo, edge);
    hi = std::max(hi, edge);
  }
  EXPECT_NEAR((lo + hi) / 2, 33, 3);  // about 1.1 r
  EXPECT_LT(hi - lo, 3.0f);           // round to within the pixel sampling of the rays
}

TEST_F(RenderDeviceTest, LiquidLayersAreIndependentAndIgnoreBadDrops) {
  dev_->BeginLiquid(1);
  dev_->AddLiquidDrop({40, 80}, 10);
  // A position far off the frame, one that is not a number and a negative radius must each be left
  // out without spoiling the good drop at x 40.
  dev_->AddLiquidDrop({1e9f, 80}, 10);
  dev_->AddLiquidDrop({NAN, 80}, 10);
  dev_->AddLiquidDrop({100, 80}, -3);
  dev_->EndLiquid({0, 0, 1, 1}, {0, 0, 1, 1});
  dev_->BeginLiquid(2);
  dev_->AddLiquidDrop({160, 80}, 10);
  dev_->EndLiquid({1, 0, 0, 1}, {1, 0, 0, 1});
  dev_->AddLiquidDrop({100, 80}, 10);  // outside Begin/End: ignored
  Rgba blue = At(40, 80), red = At(160, 80);
  EXPECT_TRUE(blue.b > 150 && blue.r < 30) << blue.r << " " << blue.b;
  EXPECT_TRUE(red.r > 150 && red.b < 30) << red.r << " " << red.b;
  EXPECT_TRUE(IsBackground(100, 80));
  ASSERT_NE(dev_->LiquidLayer(1), nullptr);
  EXPECT_GT(dev_->LiquidLayer(1)->DensityAt({40, 80}), LiquidField::kThreshold);
  // Exactly zero, not just small: the drop in layer 1 must leave no trace in layer 2's field.
  EXPECT_EQ(dev_->LiquidLayer(2)->DensityAt({40, 80}), 0.0f);
}

// The liquid is blended into the frame by the field itself: it must keep to the clip and
// mix a see-through body with what is under it as any other fill does.
TEST_F(RenderDeviceTest, LiquidKeepsToTheClipAndBlendsOverWhatIsUnder) {
  dev_->FillRect({0, 0, 200, 160}, kRed);
  dev_->PushClip({0, 0, 100, 160});
  dev_->BeginLiquid(0);
  // Centres run from x 44 to 156, so the pile crosses the clip's edge at 100 and would cover (120,
  // 80) without it.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 6; ++j) dev_->AddLiquidDrop({44.f + 16 * i, 40.f + 16 * j}, 10);
  // Body and rim share one colour, so the expected mix does not depend on how near the rim the
  // probe is.
  const Color body{0, 0, 1, 0.5f};
  dev_->EndLiquid(body, body);
  dev_->PopClip();
  // Deep inside: the body at 80 % brightness, half over the red.
  EXPECT_TRUE(IsColor(80, 80, {128, 0, 102, 255}, 2)) << At(80, 80).r << " " << At(80, 80).b;
  EXPECT_TRUE(IsColor(120, 80, {255, 0, 0, 255}, 0));  // past the clip
  EXPECT_TRUE(IsColor(80, 150, {255, 0, 0, 255}, 0));  // below the pile
}

// Marks (bubbles, spores, crust) are drawn over the liquid only: a mark reaching past the
// surface shows inside and leaves the background outside untouched.
TEST_F(RenderDeviceTest, LiquidMarksShowOnlyInsideTheLiquid) {
  const LiquidMarkShape shapes[] = {LiquidMarkShape::Glow, LiquidMarkShape::Spore, LiquidMarkShape::Patch};
  for (LiquidMarkShape shape : shapes) {
    SCOPED_TRACE(static_cast<int>(shape));
    dev_->Clear(kBackground);
    dev_->BeginLiquid(1);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) dev_->AddLiquidDrop({40.f + 16 * i, 40.f + 16 * j}, 10);
    // Centred well inside the pile, and centred on its right edge (x about 115).
    dev_->AddLiquidMark({{72, 72}, 12, shape, {1, 1, 1, 1}, {1, 1, 1, 1}});
    dev_->AddLiquidMark({{115, 72}, 30, shape, {1, 1, 1, 1}, {1, 1, 1, 1}});
    dev_->AddLiquidMark({{NAN, 72}, 12, shape, {1, 1, 1, 1}, {1, 1, 1, 1}});  // ignored
    dev_->EndLiquid({0, 0, 0.5f, 1}, {0, 0, 0.5f, 1});
    Reread();
    EXPECT_GT(At(shape == LiquidMarkShape::Spore ? 82 : 72, 72).g, 100);  // the white mark shows
    for (int x = 122; x < 145; ++x) EXPECT_TRUE(IsBackground(x, 72)) << x;
    EXPECT_TRUE(IsBackground(72, 130));
  }
}

// The device works out cairo's pixel for a colour itself: it must be the very pixel cairo
// paints, over black (the premultiplied channels) and over white (which shows alpha too).
TEST(RenderPixelBoxTest, SolidPixelIsCairos) {
  std::string err;
  auto dev = RenderDevice::CreateOffscreen(16, 16, &err);
  ASSERT_TRUE(dev) << err;
  std::srand(7);
  auto unit = [] { return static_cast<float>(std::rand()) / RAND_MAX; };
  std::vector<Color> colors = {{0, 0, 0, 0.002f}, {1, 1, 1, 1}, {1, 0.5f, 0.25f, 0.5f}, {0.999f, 0.001f, 0.5f, 0.998f}};
  for (int i = 0; i < 3000; ++i) colors.push_back({unit(), unit(), unit(), unit()});
  for (const Color& c : colors)
    for (uint32_t under : {0xff000000u, 0xffffffffu}) {
      dev->Clear(Color::FromRGBA(under << 8 | 0xff));
      dev->FillRect({0.5f, 0.5f, 8, 8}, c);  // off whole pixels: cairo fills it
      std::vector<uint8_t> px = dev->ReadPixels();
      const uint32_t want = OverPixel(SolidPixelOf(c.r, c.g, c.b, c.a), under);
      const uint8_t* got = &px[(4 * 16 + 4) * 4];
      ASSERT_EQ((uint32_t{got[0]} << 16) | (uint32_t{got[1]} << 8) | got[2], want & 0xffffffu)
          << c.r << " " << c.g << " " << c.b << " " << c.a << " over " << std::hex << under;
    }
}

// Specks and short lines are drawn by the device, not cairo. Each is drawn alone on white,
// both ways. The ink each lays down must be the shape's area (cairo's fast edges, a
// 4 x 4 grid, lose much of a speck under a pixel), within what cairo itself strays from it
// for anything of a few pixels; no pixel may differ more than cairo's coarse edges do.
TEST(RenderPixelBoxTest, SmallShapesLookAsCairoDrawsThem) {
  std::string err;
  auto fast = RenderDevice::CreateOffscreen(64, 64, &err);
  auto ref = RenderDevice::CreateOffscreen(64, 64, &err);
  ASSERT_TRUE(fast && ref) << err;
  ref->SetDirectPixels(false);
  const Color ink{0.9f, 0.3f, 0.1f, 0.8f};
  // A fully covered pixel's green falls from 255 to 255 * (0.2 + 0.3 * 0.8): its ink.
  const double fullPixel = 255 - 255 * (0.2 + 0.3 * 0.8);
  struct Shape {
    Vec2 a, b;    // a disc: centre a, radius b.x; a line: from a to b
    float width;  // 0: a disc
  };
  std::vector<Shape> shapes;
  for (float r : {0.3f, 0.8f, 1.5f, 3.0f, 5.9f})
    for (Vec2 at : {Vec2{32, 32}, Vec2{32.5f, 32.5f}, Vec2{31.3f, 32.8f}}) shapes.push_back({at, {r, 0}, 0});
  for (float len : {1.5f, 6.0f, 14.0f, 31.0f})
    for (float w : {0.6f, 1.0f, 2.1f, 7.5f})
      for (float deg : {0.0f, 17.0f, 45.0f, 90.0f, 200.0f}) {
        const float t = deg * 3.14159265f / 180;
        const Vec2 a{32.3f - std::cos(t) * len / 2, 31.6f - std::sin(t) * len / 2};
        shapes.push_back({a, {a.x + std::cos(t) * len, a.y + std::sin(t) * len}, w});
      }
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "at " << s.a.x << "," << s.a.y << " to/radius " << s.b.x << "," << s.b.y
                                    << " width " << s.width);
    fast->Clear({1, 1, 1, 1});
    ref->Clear({1, 1, 1, 1});
    if (s.width == 0) {
      fast->FillCircle(s.a, s.b.x, ink);
      ref->FillCircle(s.a, s.b.x, ink);
    } else {
      fast->DrawLine(s.a, s.b, s.width, ink);
      ref->DrawLine(s.a, s.b, s.width, ink);
    }
    std::vector<uint8_t> f = fast->ReadPixels(), r = ref->ReadPixels();
    double inkFast = 0, inkCairo = 0;
    int pixel = 0;
    for (size_t i = 0; i < f.size(); i += 4) {
      inkFast += (255 - f[i + 1]) / fullPixel;
      inkCairo += (255 - r[i + 1]) / fullPixel;
      for (int k = 0; k < 3; ++k) pixel = std::max(pixel, std::abs(int{f[i + k]} - int{r[i + k]}));
    }
    const double area = s.width == 0 ? 3.14159265 * s.b.x * s.b.x : (s.b - s.a).Length() * s.width;
    EXPECT_NEAR(inkFast, area, 0.12 * area + 0.05);
    if (area >= 3 && (s.width == 0 || s.width >= 1)) {  // cairo's grid loses ink of hairlines too
      EXPECT_NEAR(inkFast, inkCairo, 0.12 * inkCairo);
    }
    EXPECT_LE(pixel, 96);
  }
}

// Discs and ellipses past speck size are drawn by the device too. Each edge pixel must show
// how much of it the shape truly covers (counted on a fine grid here), pixels wholly inside
// must be cairo's to the byte, and slivers with sharp ends are left to cairo altogether.
TEST(RenderPixelBoxTest, EllipsesLookAsCairoDrawsThem) {
  std::string err;
  constexpr int kW = 320, kH = 240;
  auto fast = RenderDevice::CreateOffscreen(kW, kH, &err);
  auto ref = RenderDevice::CreateOffscreen(kW, kH, &err);
  ASSERT_TRUE(fast && ref) << err;
  ref->SetDirectPixels(false);
  struct Oval {
    Vec2 c;
    float rx, ry, deg;
    bool byCairo;  // a sliver: the device leaves it to cairo
  };
  const Oval ovals[] = {{{160, 120}, 7, 7, 0, false},          {{160.5f, 119.3f}, 20, 20, 0, false},
                        {{150, 110}, 100, 100, 0, false},      {{160, 120}, 40, 12, 0, false},
                        {{161.2f, 118.7f}, 40, 12, 30, false}, {{160, 120}, 40, 12, 90, false},
                        {{158.3f, 121.6f}, 90, 35, 133, false}, {{300, 230}, 50, 30, 10, false},
                        {{10, 100}, 45, 45, 0, false},         {{160, 120}, 60, 2, 17, true},
                        {{160, 120}, 1.6f, 30, 45, true}};
  const Color inks[] = {{0.9f, 0.3f, 0.1f, 0.8f}, {0.2f, 0.5f, 1, 1}};
  for (const Oval& o : ovals)
    for (const Color& ink : inks) {
      SCOPED_TRACE(testing::Message() << "at " << o.c.x << "," << o.c.y << " radii " << o.rx << "," << o.ry
                                      << " turned " << o.deg << " alpha " << ink.a);
      for (RenderDevice* d : {fast.get(), ref.get()}) {
        d->Clear({1, 1, 1, 1});
        d->FillEllipse(o.c, o.rx, o.ry, o.deg, ink);
      }
      std::vector<uint8_t> f = fast->ReadPixels(), r = ref->ReadPixels();
      if (o.byCairo) {
        EXPECT_EQ(f, r);
        continue;
      }
      // Ink in green, the channel this ink lowers most: a covered pixel's fall is `full`.
      const double full = 255 - 255 * ((1 - ink.a) + ink.g * ink.a);
      const double turn = o.deg * 3.14159265358979 / 180, cs = std::cos(turn), sn = std::sin(turn);
      auto inside = [&](double x, double y) {
        const double u = cs * (x - o.c.x) + sn * (y - o.c.y), v = -sn * (x - o.c.x) + cs * (y - o.c.y);
        return u * u / (o.rx * o.rx) + v * v / (o.ry * o.ry) <= 1;
      };
      // A pixel wholly inside is the colour cairo gives the shape's middle.
      const size_t mid = (static_cast<size_t>(o.c.y) * kW + static_cast<size_t>(o.c.x)) * 4;
      const std::vector<uint8_t> solid(r.begin() + mid, r.begin() + mid + 4);
      double worstEdge = 0;
      int innerMismatches = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
          // Quick skip of pixels far from the shape; its box with a pixel's margin.
          const double reach = std::max(o.rx, o.ry) + 2;
          if (std::abs(x + 0.5 - o.c.x) > reach || std::abs(y + 0.5 - o.c.y) > reach) {
            innerMismatches += f[i + 1] != 255;
            continue;
          }
          constexpr int kGrid = 24;
          int in = 0;
          for (int a = 0; a < kGrid; ++a)
            for (int b = 0; b < kGrid; ++b) in += inside(x + (a + 0.5) / kGrid, y + (b + 0.5) / kGrid);
          const double truth = static_cast<double>(in) / (kGrid * kGrid);
          if (in == kGrid * kGrid && inside(x, y) && inside(x + 1, y) && inside(x, y + 1) && inside(x + 1, y + 1))
            innerMismatches += !std::equal(f.begin() + i, f.begin() + i + 4, solid.begin());
          else
            worstEdge = std::max(worstEdge, std::abs((255 - f[i + 1]) / full - truth));
        }
      EXPECT_EQ(innerMismatches, 0);
      EXPECT_LT(worstEdge, 0.08);
    }
}

// Drawn by the device, specks and ellipses still keep to the clip and to the frame's edges.
TEST(RenderPixelBoxTest, SmallShapesKeepToTheClipAndTheFrame) {
  std::string err;
  auto dev = RenderDevice::CreateOffscreen(40, 30, &err);
  ASSERT_TRUE(dev) << err;
  dev->Clear({1, 1, 1, 1});
  dev->PushClip({10.4f, 5.6f, 20, 15});  // whole pixels 10..30 x 6..21, as cairo rounds it
  dev->FillCircle({10, 12}, 4, {0, 0, 0, 1});
  dev->DrawLine({20, 2}, {20, 28}, 3, {0, 0, 0, 1});
  dev->FillEllipse({28, 10}, 10, 5, 0, {0, 0, 0, 1});
  dev->PopClip();
  dev->FillCircle({-1, -1}, 3, {0, 0, 0, 1});     // over the corner
  dev->DrawLine({38, 29}, {45, 35}, 4, {0, 0, 0, 1});
  dev->FillEllipse({40, 0}, 9, 6, 30, {0, 0, 0, 1});
  std::vector<uint8_t> px = dev->ReadPixels();
  auto inked = [&](int x, int y) { return px[(static_cast<size_t>(y) * 40 + x) * 4] < 250; };
  EXPECT_TRUE(inked(11, 12) && inked(20, 6) && inked(20, 20) && inked(29, 10));  // inside the clip
  EXPECT_FALSE(inked(9, 12) || inked(7, 12) || inked(20, 5) || inked(20, 21) || inked(20, 27) || inked(30, 10) ||
               inked(28, 5));
  EXPECT_TRUE(inked(0, 0) && inked(39, 29) && inked(39, 0));  // what falls inside the frame is drawn
  dev->PushClip({100, 100, 20, 20});  // wholly off the frame: nothing
  dev->FillCircle({110, 110}, 3, {0, 0, 0, 1});
  dev->FillRect({0, 0, 400, 300}, {0, 0, 0, 1});
  dev->PopClip();
  EXPECT_EQ(dev->ReadPixels(), px);
}

// Big rects on whole pixels are blended by the device itself: the bytes must be cairo's.
TEST(RenderPixelBoxTest, BigRectsBlendExactlyAsCairoDoes) {
  const Color colors[] = {{0, 0, 0, 0.55f}, {1, 1, 1, 0.003f}, {0.3f, 0.7f, 0.2f, 0.999f},
                          {0.9f, 0.1f, 0.5f, 1}, {0.2f, 0.4f, 1, 0.31f}};
  const Rect rects[] = {{0, 0, 200, 160}, {-20, 10, 150, 200}, {13, 7, 150, 120}};
  const bool clipped[] = {false, true};
  std::string err;
  auto fast = RenderDevice::CreateOffscreen(200, 160, &err);
  auto ref = RenderDevice::CreateOffscreen(200, 160, &err);
  ASSERT_TRUE(fast && ref) << err;
  ref->SetDirectPixels(false);
  for (const Color& c : colors)
    for (const Rect& r : rects)
      for (bool clip : clipped) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.a << " rect " << r.x << "," << r.y << " clip " << clip);
        fast->SetDirectPixels(false);  // the same underlay on both
        for (RenderDevice* d : {fast.get(), ref.get()}) {
          // Something varied underneath: a gradient, translucent discs, a see-through corner.
          d->Clear({0, 0, 0, 0});
          d->FillVerticalGradient({0, 0, 200, 120}, {1, 0.5f, 0, 1}, {0, 0.2f, 0.9f, 1});
          for (int i = 0; i < 6; ++i) d->FillCircle({20.f + 30 * i, 60}, 25, {0.1f * i, 1, 0.5f, 0.6f});
          if (clip) d->PushClip({30.4f, 20.6f, 120, 100});
        }
        fast->SetDirectPixels(true);
        fast->FillRect(r, c);
        ref->FillRect(r, c);
        if (clip) {
          fast->PopClip();
          ref->PopClip();
        }
        ASSERT_EQ(fast->ReadPixels(), ref->ReadPixels());
      }
  // A rect reaching far past the frame on every side still covers all of it.
  fast->Clear({1, 1, 1, 1});
  fast->FillRect({-1e20f, -1e20f, 3e20f, 3e20f}, {0, 0, 0, 0.5f});
  ref->Clear({1, 1, 1, 1});
  ref->FillRect({0, 0, 200, 160}, {0, 0, 0, 0.5f});
  EXPECT_EQ(fast->ReadPixels(), ref->ReadPixels());
}

TEST(RenderWindowTest, WindowWithoutAUsableDisplayReturnsAnError) {
  std::string error;
  std::unique_ptr<RenderDevice> dev;
  {
    test::ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    dev = RenderDevice::CreateWindowed({}, &error);
  }
  EXPECT_FALSE(dev);
  EXPECT_FALSE(error.empty());
}

// The window path (here SDL's dummy display with its software window renderer) must show
// the same liquid and shapes as the offscreen one.
TEST(RenderWindowTest, WindowAndOffscreenDrawTheSamePicture) {
  WindowOptions o;
  o.width = 120;
  o.height = 200;
  o.vsync = false;
  std::string error;
  std::unique_ptr<RenderDevice> win;
  {
    test::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    win = RenderDevice::CreateWindowed(o, &error);
  }
  if (!win) GTEST_SKIP() << "no dummy video driver: " << error;
  ASSERT_EQ(win->PixelSize(), Vec2(120, 200));
  auto off = RenderDevice::CreateOffscreen(120, 200);
  ASSERT_TRUE(off);
  for (RenderDevice* d : {win.get(), off.get()}) {
    d->Clear(kBackground);
    d->FillRoundedRect({10, 150, 100, 30}, 8, {0.9f, 0.8f, 0.5f, 1});
    d->BeginLiquid(0);
    for (int i = 0; i < 20; ++i) d->AddLiquidDrop({20.f + 4 * i, 60.f + (i % 3) * 9}, 8);
    d->EndLiquid({0.1f, 0.4f, 0.8f, 0.9f}, {0.6f, 0.85f, 1, 1});
  }
  std::vector<uint8_t> a = win->ReadPixels(), b = off->ReadPixels();
  ASSERT_EQ(a.size(), b.size());
  int differing = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    for (int c = 0; c < 3; ++c) differing += std::abs(a[i + c] - b[i + c]) > 8;
  }
  EXPECT_LT(differing, 30);
}

// ---- geometry helpers ----

float TriangleArea(const std::vector<Vec2>& p, const std::vector<int>& tris) {
  float sum = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const Vec2 &a = p[tris[i]], &b = p[tris[i + 1]], &c = p[tris[i + 2]];
    sum += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
  }
  return sum;
}

TEST(RenderShapesTest, EarClippingCoversExactlyThePolygon) {
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    // Alternating radii of 50 and 20 every 36 degrees make a five-pointed star, with an inward
    // corner between each pair of points.
    float r = i % 2 ? 20.f : 50.f, a = i * kPi / 5;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const std::vector<std::vector<Vec2>> polys = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}},                 // L
      {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 30}, {0, 30}},  // U
      {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},                             // collinear point
      star,
  };
  for (size_t k = 0; k < polys.size(); ++k) {
    SCOPED_TRACE(k);
    // Tries both windings, because telling an ear from a notch depends on the direction in which
    // the outline runs.
    for (bool reversed : {false, true}) {
      std::vector<Vec2> p = polys[k];
      if (reversed) std::reverse(p.begin(), p.end());
      std::vector<int> tris;
      ASSERT_TRUE(Triangulate(p, &tris));
      // SignedArea2 is twice the area, with a sign that follows the winding, hence the absolute
      // value and the half. For the L that is 30 * 10 + 10 * 20 = 500; a triangle laid across the
      // notch would push the sum above it.
      EXPECT_NEAR(TriangleArea(p, tris), std::abs(SignedArea2(p)) / 2, 1e-2f);
    }
  }
  std::vector<int> none;
  // Two points enclose nothing, so the call must report failure and leave the output empty.
  EXPECT_FALSE(Triangulate({{0, 0}, {1, 1}}, &none));
  EXPECT_TRUE(none.empty());
}

TEST(RenderShapesTest, RoundedRectWithOversizedRadiusBecomesAStadium) {
  // The radius of 50 is more than the 20-high shape can hold and has to be cut to half the shorter
  // side, 10. Without that the corners would overlap and the outline would leave its box.
  std::vector<Vec2> p = RoundedRectPoints({0, 0}, {100, 20}, 50, 0);
  for (const Vec2& v : p) {
    EXPECT_LE(std::abs(v.x), 50.001f);
    EXPECT_LE(std::abs(v.y), 10.001f);
  }
  // The ends are half circles of radius 10 (within what a 12-sided circle loses).
  EXPECT_NEAR(std::abs(SignedArea2(p)) / 2, 80 * 20 + kPi * 100, 20);
  EXPECT_TRUE(IsConvex(p));
}

// Prepare-only draws change no pixel but leave the text and the background made, so the
// real draw that follows finds them.
TEST_F(RenderDeviceTest, PrepareOnlyDrawsNothingButMakesTheText) {
  const std::vector<uint8_t> before = dev_->ReadPixels();
  dev_->SetPrepareOnly(true);
  dev_->Clear(kRed);
  dev_->FillVerticalGradient({0, 0, 200, 160}, kRed, {0, 0, 1, 1});
  dev_->FillRect({10, 10, 50, 50}, kRed);
  dev_->StrokeCircle({100, 80}, 30, 4, kRed);
  Rect r = dev_->DrawText("Level 7", 20, true, {100, 80}, TextAlignH::Center, TextAlignV::Middle, kRed,
                          {0, 0, 0, 1}, 2);
  dev_->SetPrepareOnly(false);
  EXPECT_EQ(dev_->ReadPixels(), before);
  EXPECT_GT(r.w, 0);
  EXPECT_EQ(dev_->Text().EntryCount(), 1u);
  // The real draw reuses the entry and draws where the prepared one said it would.
  Rect drawn = dev_->DrawText("Level 7", 20, true, {100, 80}, TextAlignH::Center, TextAlignV::Middle, kRed,
                              {0, 0, 0, 1}, 2);
  EXPECT_EQ(dev_->Text().EntryCount(), 1u);
  EXPECT_EQ(drawn.x, r.x);
  EXPECT_EQ(drawn.w, r.w);
  EXPECT_NE(dev_->ReadPixels(), before);
}

}  // namespace
}  // namespace pf
