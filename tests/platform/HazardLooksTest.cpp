// Water, lava, steam and poison must stay apart for players who do not see red or green.
// Each hazard is drawn alone by the scene renderer over the level's background, the frame is
// seen through a simulated deuteranopia and protanopia (Machado et al. 2009, severity 1,
// applied in linear RGB), and the hazard's pixels are summed up in CIELAB: mean lightness and
// colour, the spread of lightness inside it (crust, bubbles, spores) and how much lighter or
// darker its edge is than its inside (a rim, a crust, a soft cloud). Two hazards must differ
// by enough in all of it, and by enough in lightness, pattern and edge alone, which hue
// cannot supply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/particles.h"
#include "platform/render/device/render_device.h"
#include "platform/render/render.h"
#include "platform/render/scene_renderer.h"
#include "support/TestSupport.h"

namespace pf {
namespace {

constexpr int kW = 720, kH = 1280;  // the game's frame: drops have their in-game pixel sizes

// Rows of the simulation matrices, linear RGB in and out.
using Matrix = float[3][3];
const Matrix kNormal = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const Matrix kDeuteranopia = {{0.367322f, 0.860646f, -0.227968f},
                              {0.280085f, 0.672501f, 0.047413f},
                              {-0.011820f, 0.042940f, 0.968881f}};
const Matrix kProtanopia = {{0.152286f, 1.052583f, -0.204868f},
                            {0.114503f, 0.786281f, 0.099216f},
                            {-0.003882f, -0.048116f, 1.051998f}};

struct Lab {
  float L, a, b;
};

float Linear(uint8_t v) {
  float c = static_cast<float>(v) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Lab Seen(const uint8_t* px, const Matrix& m) {
  float in[3] = {Linear(px[0]), Linear(px[1]), Linear(px[2])}, rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = Clamp01(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]);
  // Linear sRGB -> XYZ (D65) -> CIELAB.
  float x = (0.4124f * rgb[0] + 0.3576f * rgb[1] + 0.1805f * rgb[2]) / 0.95047f;
  float y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
  float z = (0.0193f * rgb[0] + 0.1192f * rgb[1] + 0.9505f * rgb[2]) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : t / 0.128418f + 4.0f / 29.0f; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// What a hazard's pixels add up to, in CIELAB units.
struct Look {
  double L = 0, a = 0, b = 0;  // means over all its pixels
  double pattern = 0;          // standard deviation of L in its inside (crust, bubbles, spores)
  double edge = 0;             // mean L of its outer band less that of its inside (a rim, a crust)
  int pixels = 0;
};

double ColourFreeDistance(const Look& p, const Look& q) {
  double dL = p.L - q.L, dp = p.pattern - q.pattern, de = p.edge - q.edge;
  return std::sqrt(dL * dL + dp * dp + de * de);
}
double Distance(const Look& p, const Look& q) {
  double c = ColourFreeDistance(p, q), da = p.a - q.a, db = p.b - q.b;
  return std::sqrt(c * c + da * da + db * db);
}

// The hazard's pixels are those the hazard changed in the frame. Its outer band is the pixels
// up to kBand from the outside, its inside those kInside or further in.
constexpr int kBand = 3, kInside = 7;

Look LookOf(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& background, const Matrix& m) {
  const size_t n = static_cast<size_t>(kW) * kH;
  std::vector<int> depth(n, 0);  // city-block distance to the nearest pixel outside the hazard
  std::vector<float> L(n, 0);
  Look k;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &frame[i * 4];
    const uint8_t* q = &background[i * 4];
    if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 12) continue;
    depth[i] = 1 << 20;
    Lab c = Seen(p, m);
    L[i] = c.L;
    k.L += c.L;
    k.a += c.a;
    k.b += c.b;
    ++k.pixels;
  }
  if (k.pixels == 0) return k;
  k.L /= k.pixels;
  k.a /= k.pixels;
  k.b /= k.pixels;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int& d = depth[static_cast<size_t>(y) * kW + x];
      if (d == 0) continue;
      d = std::min({d, (x > 0 ? depth[static_cast<size_t>(y) * kW + x - 1] : 0) + 1,
                    (y > 0 ? depth[static_cast<size_t>(y - 1) * kW + x] : 0) + 1});
    }
  for (int y = kH - 1; y >= 0; --y)
    for (int x = kW - 1; x >= 0; --x) {
      int& d = depth[static_cast<size_t>(y) * kW + x];
      if (d == 0) continue;
      d = std::min({d, (x + 1 < kW ? depth[static_cast<size_t>(y) * kW + x + 1] : 0) + 1,
                    (y + 1 < kH ? depth[static_cast<size_t>(y + 1) * kW + x] : 0) + 1});
    }
  double in = 0, in2 = 0, band = 0;
  int nIn = 0, nBand = 0;
  for (size_t i = 0; i < n; ++i) {
    if (depth[i] >= kInside) in += L[i], in2 += static_cast<double>(L[i]) * L[i], ++nIn;
    else if (depth[i] > 0 && depth[i] <= kBand) band += L[i], ++nBand;
  }
  if (nIn == 0 || nBand == 0) return k;
  in /= nIn;
  k.pattern = std::sqrt(std::max(0.0, in2 / nIn - in * in));
  k.edge = band / nBand - in;
  return k;
}

class HazardLooksTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    GameObject* camera = engine().CreateObject("Main Camera");
    camera->transform().SetPosition({0, 0, -10});
    auto* c = camera->AddComponent<Camera>();
    c->orthographicSize = 10;
    c->backgroundColor = Color::FromRGBA(0x125a6eff);  // the level scene's sea
    c->backgroundBottom = Color::FromRGBA(0xa6ece6ff);
    std::string err;
    device_ = RenderDevice::CreateOffscreen(kW, kH, &err);
    ASSERT_TRUE(device_) << err;
  }

  // A tank's worth of drops (9 x 7, 0.3 apart as a level's blocks) of one liquid group, still.
  GameObject* Pool(const char* name, int group, float size) {
    GameObject* root = engine().CreateObject(name);
    uint32_t seed = 7;
    auto jitter = [&] {
      seed = seed * 1664525u + 1013904223u;
      return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.06f;
    };
    for (int j = 0; j < 7; ++j)
      for (int i = 0; i < 9; ++i) {
        GameObject* d = engine().CreateObject("Drop");
        d->transform().SetParent(root);
        d->transform().SetPosition({-1.2f + 0.3f * i + jitter(), -0.9f + 0.3f * j + jitter(), 0});
        auto* s = d->AddComponent<SpriteRenderer>();
        s->shape = ShapeKind::Liquid;
        s->size = {size, size};
        s->liquidGroup = group;
        s->sortingOrder = 3;
      }
    root->SetActive(false);
    return root;
  }

  // The poison gas of a level: its emitter's puffs (sizes, colours) frozen part-way through life.
  GameObject* Poison(const char* look) {
    GameObject* root = engine().CreateObject("Gas");
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->look = look;
    ps->sortingOrder = 9;
    ps->maxParticles = 90;
    std::vector<Particle> puffs;
    uint32_t seed = 11;
    auto rnd = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const Color start = Color::FromRGBA(0xb5f08ad0), end = Color::FromRGBA(0x7fd06a40);
    for (int n = 0; n < 70; ++n) {
      Particle p;
      p.position = {-1.2f + 2.4f * rnd(), -0.9f + 1.8f * rnd(), 0};
      p.startLifetime = 6;
      p.remainingLifetime = 6 * (0.5f + 0.4f * rnd());
      p.size = 0.42f + 0.18f * rnd();
      p.color = Color::Lerp(start, end, 1 - p.remainingLifetime / p.startLifetime);
      puffs.push_back(p);
    }
    puffs_ = puffs;
    root->SetActive(false);  // which clears the puffs: Frame puts them back
    return root;
  }

  std::vector<uint8_t> Frame(GameObject* shown) {
    if (shown) shown->SetActive(true);
    if (auto* ps = shown ? shown->GetComponent<ParticleSystem>() : nullptr) ps->SetParticles(puffs_);
    SceneRenderer renderer;
    renderer.Draw(*device_);
    if (shown) shown->SetActive(false);
    return device_->ReadPixels();
  }

  std::unique_ptr<RenderDevice> device_;
  std::vector<Particle> puffs_;
};

TEST_F(HazardLooksTest, HazardsStayApartUnderDeuteranopiaAndProtanopia) {
  struct Hazard {
    const char* name;
    GameObject* root;
    std::vector<uint8_t> frame;
  };
  // Drop sizes as the levels have them: the drop prefabs at a block's scale of 0.3.
  std::vector<Hazard> hazards = {{"water", Pool("Water", 0, 0.27f), {}},
                                 {"lava", Pool("Lava", 1, 0.27f), {}},
                                 {"steam", Pool("Steam", 2, 0.57f), {}},
                                 {"poison", Poison("poison"), {}}};
  const std::vector<uint8_t> background = Frame(nullptr);
  for (Hazard& h : hazards) h.frame = Frame(h.root);

  // Lowest allowed distances, in CIELAB units.
  constexpr double kMinDistance = 20, kMinColourFree = 10;
  struct Vision {
    const char* name;
    const Matrix* m;
    bool checked;
  };
  const Vision visions[] = {{"normal", &kNormal, false}, {"deuteranopia", &kDeuteranopia, true},
                            {"protanopia", &kProtanopia, true}};
  for (const Vision& v : visions) {
    std::vector<Look> looks;
    for (const Hazard& h : hazards) {
      looks.push_back(LookOf(h.frame, background, *v.m));
      ASSERT_GT(looks.back().pixels, 8000) << h.name << " barely shows";
      std::printf("%-12s %-6s L %5.1f a %6.1f b %6.1f pattern %5.1f edge %6.1f pixels %d\n", v.name, h.name,
                  looks.back().L, looks.back().a, looks.back().b, looks.back().pattern, looks.back().edge,
                  looks.back().pixels);
    }
    for (size_t i = 0; i < hazards.size(); ++i)
      for (size_t j = i + 1; j < hazards.size(); ++j) {
        double all = Distance(looks[i], looks[j]), plain = ColourFreeDistance(looks[i], looks[j]);
        std::printf("%-12s %-6s / %-6s distance %5.1f, without colour %5.1f\n", v.name, hazards[i].name,
                    hazards[j].name, all, plain);
        if (!v.checked) continue;
        EXPECT_GE(all, kMinDistance) << v.name << ": " << hazards[i].name << " and " << hazards[j].name;
        EXPECT_GE(plain, kMinColourFree) << v.name << ", lightness and pattern: " << hazards[i].name << " and "
                                         << hazards[j].name;
      }
  }
  if (const char* dir = std::getenv("PINFISH_HAZARD_FRAMES")) {  // to look at them
    for (Hazard& h : hazards) {
      Frame(h.root);
      device_->SavePNG(std::string(dir) + "/hazard_" + h.name + ".png");
    }
  }
}

}  // namespace
}  // namespace pf
