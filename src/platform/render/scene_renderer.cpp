#include "platform/render/scene_renderer.h"

#include "platform/net/runtime_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/core/time.h"
#include "platform/render/ui_input.h"

namespace pf {

namespace {

// An object's generational handle as one number: unique for the object's life and never
// shared with an earlier object, unlike its address.
uint64_t HandleKey(const Object& o) { return (uint64_t{o.handleIndex()} << 32) | o.handleGeneration(); }
// What the last frame drew on its canvases, in drawing order, for the state dump's screen check.
struct DrawnPart {
  std::string path;
  const char* kind;  // "image", "picture", "text"
  Rect rect;         // window pixels, origin top-left; a text's the ink it covered
  bool cover;        // drawn over the whole window
  bool opaque;       // a filled shape (not an outline or a translucent veil)
  std::string text;
};
std::vector<DrawnPart>& LastDrawn() {
  static std::vector<DrawnPart> parts;
  return parts;
}

// World point -> device pixel, origin top-left.
struct Projector {
  const Camera& cam;
  Vec2 viewport;
  float ppu;
  Projector(const Camera& c, Vec2 vp) : cam(c), viewport(vp), ppu(c.PixelsPerUnitIn(vp)) {}
  Vec2 operator()(Vec2 world) const {
    Vec2 p = cam.WorldToScreenPointIn(Vec3(world), viewport);
    return {p.x, viewport.y - p.y};
  }
};

bool Visible(Color c) { return c.a > 0.002f; }

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Asset paths stay inside the asset folder.
bool SafeAssetPath(const std::string& p) {
  return !p.empty() && p[0] != '/' && p.find("..") == std::string::npos && p.find('\\') == std::string::npos;
}

TextAlignH AlignH(TextAnchor a) {
  switch (static_cast<int>(a) % 3) {
    case 0: return TextAlignH::Left;
    case 2: return TextAlignH::Right;
    default: return TextAlignH::Center;
  }
}
TextAlignV AlignV(TextAnchor a) {
  switch (static_cast<int>(a) / 3) {
    case 0: return TextAlignV::Top;
    case 2: return TextAlignV::Bottom;
    default: return TextAlignV::Middle;
  }
}

// Where a ray from the centre of a w x h box at `angle` leaves it (or reaches its ellipse).
Vec2 BoxEdge(Vec2 c, float hw, float hh, float angle, bool ellipse) {
  float dx = std::sin(angle), dy = -std::cos(angle);  // clockwise from straight up on screen
  if (ellipse) return {c.x + dx * hw, c.y + dy * hh};
  float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f;
  float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Looks that hold without colour vision: lava is blotched with dark crust and glows in bright
// bubbles, poison carries dark-ringed spores, water and steam stay smooth (steam far lighter
// and without an edge).
const Color kBubbleCore = Color::FromRGBA(0xfff0a0ff), kBubbleHalo = Color::FromRGBA(0xffb030d8);
const Color kCrust = Color::FromRGBA(0x4a1204b0);
const Color kSporeCore = Color::FromRGBA(0xeeffd8d0), kSporeRing = Color::FromRGBA(0x24481af0);

}  // namespace

void SceneRenderer::LiquidColors(int group, Color& body, Color& rim) {
  switch (group) {
    case 1:  // lava: glowing orange-red under a dark crust
      body = Color::FromRGBA(0xff5a1eff);
      rim = Color::FromRGBA(0x7a1e08ff);
      break;
    case 2:  // gas (steam off lava): a light, see-through cloud
      body = Color::FromRGBA(0xe6eef2a0);
      rim = Color::FromRGBA(0xffffffc8);
      break;
    default:  // water: glossy blue with a light surface
      body = Color::FromRGBA(0x2a8ae0f0);
      rim = Color::FromRGBA(0xc4ecffff);
      break;
  }
}

const Texture* SceneRenderer::TextureFor(RenderDevice& device, const std::string& path) {
  if (textureDevice_ != &device) {
    textures_.clear();
    textureDevice_ = &device;
  }
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second.get();
  TexturePtr t;
  if (IsRuntimePictureKey(path)) {
    PicturePtr pic = FindRuntimePicture(path);
    if (pic && pic->width > 0 && pic->height > 0 &&
        pic->rgba.size() == static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height) * 4)
      t = device.CreateTexture(pic->width, pic->height, pic->rgba.data());
  } else if (SafeAssetPath(path)) t = device.LoadTexture(engine().AssetPath(path));
  else LogError("render: image path \"" + path + "\" refused (paths stay inside the assets)");
  textures_[path] = t;
  return t.get();
}

void SceneRenderer::Draw(RenderDevice& device) {
  Vec2 vp = device.PixelSize();
  Camera* cam = Camera::main();
  Camera fallback;  // colours only, when the scene has no camera
  const Camera& look = cam ? *cam : fallback;
  // An opaque background covers every pixel: clearing first would only be painted over.
  if (look.backgroundColor.a < 0.999f || look.backgroundBottom.a < 0.999f) device.Clear(look.backgroundBottom);
  device.FillVerticalGradient({0, 0, vp.x, vp.y}, look.backgroundColor, look.backgroundBottom);
  RefreshLists();
  if (cam) DrawWorld(device, *cam, vp);
  DrawCanvases(device, vp);
}

void SceneRenderer::Prepare(RenderDevice& device) {
  // The same walk as a draw; the renderer's own clock and fades are left as they were.
  const DrawClock clock = SaveClock();
  device.SetPrepareOnly(true);
  Draw(device);
  device.SetPrepareOnly(false);
  RestoreClock(clock);
  preparedLoads_ = engine().SceneLoadCount();
}

bool SceneRenderer::DrawChanged(RenderDevice& device, const std::function<void()>& overlay) {
  const DrawClock before = SaveClock();
  device.BeginPlan();
  Draw(device);
  if (overlay) overlay();
  const std::vector<Rect> rects = device.EndPlan();
  if (rects.empty()) return false;  // the clock has moved on as if drawn
  RestoreClock(before);
  device.BeginDirtyPass(rects);
  Draw(device);
  if (overlay) overlay();
  device.EndDirtyPass();
  device.PresentRects(rects);
  return true;
}

void SceneRenderer::RestoreClock(const DrawClock& c) {
  lastDrawTime_ = c.lastDrawTime;
  frameDt_ = c.frameDt;
  firstDraw_ = c.firstDraw;
  aloneFor_ = c.aloneFor;
}

void SceneRenderer::PrepareIfLoaded(RenderDevice& device) {
  if (engine().SceneLoadCount() != preparedLoads_) Prepare(device);
}

// ---- World ------------------------------------------------------------------------------

void SceneRenderer::RefreshLists() {
  const uint64_t version = engine().StructureVersion();
  if (version == listsVersion_) return;
  listsVersion_ = version;
  world_.clear();
  canvases_.clear();
  engine().ForEachObject([&](GameObject* g) {
    if (!g->activeInHierarchy()) return;  // a change of activity moves the version
    for (const auto& owned : g->components()) {
      Component* c = owned.get();
      if (dynamic_cast<SpriteRenderer*>(c)) world_.push_back({c, Kind::Sprite});
      else if (dynamic_cast<LineRenderer*>(c)) world_.push_back({c, Kind::Line});
      else if (dynamic_cast<ParticleSystem*>(c)) world_.push_back({c, Kind::Particles});
      else if (auto* canvas = dynamic_cast<Canvas*>(c)) canvases_.push_back(canvas);
    }
  });
}

void SceneRenderer::DrawWorld(RenderDevice& device, const Camera& cam, Vec2 vp) {
  float now = static_cast<float>(Time().unscaledTime);
  firstDraw_ = lastDrawTime_ < 0;
  frameDt_ = firstDraw_ ? 0.0f : std::clamp(now - lastDrawTime_, 0.0f, 0.25f);
  lastDrawTime_ = now;
  waterDrawn_ = false;
  calmMotion_ = CalmMotion();
  std::vector<Item>& items = items_;
  items.clear();
  for (auto& [group, drops] : liquids_) drops.clear();
  // Dying marks and enabled flags change without moving the structure version.
  for (const WorldPart& part : world_) {
    Component* c = part.c;
    if (!c->enabled() || c->IsDying()) continue;
    switch (part.kind) {
      case Kind::Sprite: {
        auto* s = static_cast<SpriteRenderer*>(c);
        if (s->shape == ShapeKind::Liquid) {
          auto& group = liquids_[s->liquidGroup];
          group.push_back(s);
          if (group.size() > 1) continue;  // the group is drawn once, at its first drop
        }
        items.push_back({s->sortingOrder, items.size(), &part});
        break;
      }
      case Kind::Line: items.push_back({static_cast<LineRenderer*>(c)->sortingOrder, items.size(), &part}); break;
      case Kind::Particles:
        items.push_back({static_cast<ParticleSystem*>(c)->sortingOrder, items.size(), &part});
        break;
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  for (const Item& it : items) {
    switch (it.part->kind) {
      case Kind::Sprite: {
        auto* s = static_cast<SpriteRenderer*>(it.part->c);
        if (s->shape != ShapeKind::Liquid) DrawSprite(device, *s, cam, vp);
        else DrawLiquid(device, s->liquidGroup, liquids_[s->liquidGroup], cam, vp);
        break;
      }
      case Kind::Line: DrawLine(device, *static_cast<LineRenderer*>(it.part->c), cam, vp); break;
      case Kind::Particles: DrawParticles(device, *static_cast<ParticleSystem*>(it.part->c), cam, vp); break;
    }
  }
}

void SceneRenderer::DrawLiquid(RenderDevice& device, int group, const std::vector<SpriteRenderer*>& drops,
                               const Camera& cam, Vec2 vp) {
  Projector px(cam, vp);
  Color body, rim;
  LiquidColors(group, body, rim);
  // The drops' own alpha fades the group (gas dissolving).
  float alpha = 0;
  for (SpriteRenderer* d : drops) alpha = std::max(alpha, d->color.a);
  const bool gas = group == 2;
  const float t = static_cast<float>(Time().time);
  std::vector<PlacedDrop>& placed = placed_;
  placed.clear();
  placed.reserve(drops.size());
  for (SpriteRenderer* d : drops) {
    Vec3 ls = d->transform().lossyScale();
    float scale = std::fabs(ls.x);
    Vec2 world = d->transform().position().xy();
    float r = d->size.x * 0.5f * scale;
    if (gas) {
      // Puffs drift about their bodies, each on its own slow beat, so the cloud churns. The
      // beat comes from the drop's handle, so the same play draws the same cloud.
      float phase = static_cast<float>(HandleKey(*d) % 997) * 0.37f;
      if (!calmMotion_) {
        world.x += 0.22f * r * std::sin(t * 0.7f + phase);
        world.y += 0.18f * r * std::cos(t * 0.53f + phase * 1.7f);
      }
    } else if (auto* cc = d->gameObject()->GetComponent<CircleCollider2D>(); cc && cc->enabled()) {
      // Liquid is drawn from the drops' bodies, so a full bowl looks full to its rim and
      // no higher; the sprite size only counts for drops without a body.
      r = cc->radius * scale;
    }
    r *= px.ppu;
    bool resting = false;
    if (auto* rb = d->gameObject()->GetComponent<Rigidbody2D>()) resting = rb->velocity().SqrLength() < 0.01f;
    if (r > 0.05f) placed.push_back({d, px(world), r, resting});
  }
  if (!gas) FadeLoneDrops(placed);
  device.BeginLiquid(group);
  for (const PlacedDrop& p : placed)
    if (p.r > 0.05f) device.AddLiquidDrop(p.c, p.r);
  const bool lava = group == 1;
  if (lava) AddLavaBubbles(device, placed, alpha);
  device.EndLiquid(WithAlpha(body, alpha), WithAlpha(rim, alpha), gas ? LiquidStyle::Cloud : LiquidStyle::Surface);
  if (group == 0) waterDrawn_ = true;
}

void SceneRenderer::AddLavaBubbles(RenderDevice& device, const std::vector<PlacedDrop>& drops, float alpha) {
  std::unordered_map<const SpriteRenderer*, uint32_t> seen;
  seen.reserve(drops.size());
  std::vector<uint32_t>& seeds = dropSeeds_;
  seeds.clear();
  for (const PlacedDrop& p : drops) {
    auto was = markSeeds_.find(p.s);
    uint32_t seed = was != markSeeds_.end() ? was->second : Mix(nextMarkSeed_++);
    seen[p.s] = seed;
    seeds.push_back(seed);
  }
  markSeeds_.swap(seen);
  // Crust first, bubbles over it.
  for (size_t n = 0; n < drops.size(); ++n) {
    const PlacedDrop& p = drops[n];
    if (seeds[n] % 3 == 1 && p.r > 0.05f)
      device.AddLiquidMark({p.c, p.r * 1.5f, LiquidMarkShape::Patch, {}, WithAlpha(kCrust, alpha)});
  }
  const float t = static_cast<float>(Time().time);
  for (size_t n = 0; n < drops.size(); ++n) {
    const PlacedDrop& p = drops[n];
    if (seeds[n] % 4 != 0 || p.r <= 0.05f) continue;
    // Slow swells, each bubble on its own beat; still when motion is calmed.
    float swell = calmMotion_ ? 1.0f : 1.0f + 0.18f * std::sin(t * 1.7f + static_cast<float>(seeds[n] % 628) * 0.01f);
    device.AddLiquidMark({p.c, p.r * 1.05f * swell, LiquidMarkShape::Glow, WithAlpha(kBubbleCore, alpha),
                          WithAlpha(kBubbleHalo, alpha)});
  }
}

void SceneRenderer::AddPoisonSpores(RenderDevice& device, const ParticleSystem& ps, const Camera& cam, Vec2 vp) {
  Projector px(cam, vp);
  for (const Particle& p : ps.particles()) {
    if (p.remainingLifetime <= 0 || !Visible(p.color)) continue;
    // Size and life are drawn at random when a puff is born: a steady choice for its life.
    uint32_t bits;
    static_assert(sizeof bits == sizeof p.size);
    std::memcpy(&bits, &p.size, sizeof bits);
    uint32_t lifeBits;
    std::memcpy(&lifeBits, &p.startLifetime, sizeof lifeBits);
    if (Mix(bits ^ Mix(lifeBits)) % 2 != 0) continue;
    float r = std::max(0.5f, p.size * 0.5f * px.ppu);
    device.AddLiquidMark({px(p.position.xy()), std::max(3.5f, r * 0.36f), LiquidMarkShape::Spore, kSporeCore, kSporeRing});
  }
}

void SceneRenderer::FadeLoneDrops(std::vector<PlacedDrop>& drops) {
  // A drop with no other within joining distance is alone; one lying alone for long (left
  // on the sand or a pin's ring) shrinks away instead of staying there as a dot. Only the
  // picture: the body stays where it is and shows again once it moves or water reaches it.
  // A renderer with no history (a screenshot) takes resting lone drops as long gone.
  constexpr float kJoin = 3.2f;          // centre distance in radii that reads as joined
  constexpr float kFadeAfter = 1.5f, kFadeFor = 0.5f;  // seconds
  float cellSize = 1;
  for (const PlacedDrop& d : drops) cellSize = std::max(cellSize, d.r * kJoin);
  auto key = [&](int i, int j) { return (static_cast<int64_t>(i) << 32) ^ static_cast<uint32_t>(j); };
  std::unordered_map<int64_t, std::vector<size_t>> grid;
  grid.reserve(drops.size());
  for (size_t n = 0; n < drops.size(); ++n) {
    grid[key(static_cast<int>(std::floor(drops[n].c.x / cellSize)), static_cast<int>(std::floor(drops[n].c.y / cellSize)))]
        .push_back(n);
  }
  std::unordered_map<uint64_t, float> still;
  for (size_t n = 0; n < drops.size(); ++n) {
    PlacedDrop& d = drops[n];
    int ci = static_cast<int>(std::floor(d.c.x / cellSize)), cj = static_cast<int>(std::floor(d.c.y / cellSize));
    bool alone = true;
    for (int j = cj - 1; j <= cj + 1 && alone; ++j) {
      for (int i = ci - 1; i <= ci + 1 && alone; ++i) {
        auto it = grid.find(key(i, j));
        if (it == grid.end()) continue;
        for (size_t m : it->second) {
          float reach = (d.r + drops[m].r) * 0.5f * kJoin;
          if (m != n && (drops[m].c - d.c).SqrLength() < reach * reach) {
            alone = false;
            break;
          }
        }
      }
    }
    if (!alone || !d.resting) continue;
    const uint64_t k = HandleKey(*d.s);
    auto was = aloneFor_.find(k);
    float t = (was != aloneFor_.end() ? was->second : firstDraw_ ? kFadeAfter + kFadeFor : 0.0f) + frameDt_;
    still[k] = t;
    d.r *= 1.0f - Clamp01((t - kFadeAfter) / kFadeFor);
  }
  aloneFor_.swap(still);
}

void SceneRenderer::DrawSprite(RenderDevice& device, const SpriteRenderer& s, const Camera& cam, Vec2 vp) {
  Projector px(cam, vp);
  const Transform& tr = s.transform();
  Vec2 c = px(tr.position().xy());
  float rot = -tr.rotation();  // world turns counter-clockwise, the screen's y points down
  Vec3 ls = tr.lossyScale();
  float sx = std::fabs(ls.x), sy = std::fabs(ls.y);
  bool mirror = (ls.x < 0) != s.flipX;
  Vec2 sizePx{s.size.x * sx * px.ppu, s.size.y * sy * px.ppu};
  bool fill = Visible(s.color);
  bool outline = s.outlineWidth > 0 && Visible(s.outlineColor);
  float ow = s.outlineWidth * px.ppu * (sx + sy) * 0.5f;
  switch (s.shape) {
    case ShapeKind::Circle:
    case ShapeKind::Ellipse: {
      float rx = sizePx.x * 0.5f;
      float ry = (s.shape == ShapeKind::Circle ? s.size.x * sy * px.ppu : sizePx.y) * 0.5f;
      if (std::fabs(rx - ry) < 0.01f) {
        if (fill) device.FillCircle(c, rx, s.color);
        if (outline) device.StrokeCircle(c, rx, ow, s.outlineColor);
      } else {
        if (fill) device.FillEllipse(c, rx, ry, rot, s.color);
        if (outline) device.StrokeEllipse(c, rx, ry, rot, ow, s.outlineColor);
      }
      break;
    }
    case ShapeKind::Rect:
      if (fill) device.FillRotatedRect(c, sizePx, rot, s.color);
      if (outline) device.StrokeRotatedRect(c, sizePx, rot, ow, s.outlineColor);
      break;
    case ShapeKind::RoundedRect: {
      float r = s.cornerRadius * std::min(sx, sy) * px.ppu;
      if (fill) device.FillRotatedRoundedRect(c, sizePx, r, rot, s.color);
      if (outline) device.StrokeRotatedRoundedRect(c, sizePx, r, rot, ow, s.outlineColor);
      break;
    }
    case ShapeKind::Polygon: {
      if (s.points.size() < 3) break;
      std::vector<Vec2> pts;
      pts.reserve(s.points.size());
      for (Vec2 p : s.points) pts.push_back(px(tr.TransformPoint({s.flipX ? -p.x : p.x, p.y})));
      if (fill) device.FillPolygon(pts, s.color);
      if (outline) device.StrokePolygon(pts, ow, s.outlineColor);
      break;
    }
    case ShapeKind::Capsule: {
      bool across = s.size.x > s.size.y;
      float r = (across ? s.size.y : s.size.x) * 0.5f;
      float half = std::max(0.0f, (across ? s.size.x : s.size.y) * 0.5f - r);
      Vec2 a = across ? Vec2{-half, 0} : Vec2{0, -half};
      Vec2 b = across ? Vec2{half, 0} : Vec2{0, half};
      Vec2 pa = px(tr.TransformPoint(a)), pb = px(tr.TransformPoint(b));
      float rp = r * (across ? sy : sx) * px.ppu;
      if (fill) device.FillCapsule(pa, pb, rp, s.color);
      if (outline) device.StrokeCapsule(pa, pb, rp, ow, s.outlineColor);
      break;
    }
    case ShapeKind::Image: {
      const Texture* t = s.image.empty() ? nullptr : TextureFor(device, s.image);
      if (!t) break;
      Rect dst{c.x - sizePx.x / 2, c.y - sizePx.y / 2, sizePx.x, sizePx.y};
      device.DrawImage(t, dst, rot, {s.color.r, s.color.g, s.color.b, 1}, s.color.a, nullptr, mirror);
      break;
    }
    case ShapeKind::Liquid: break;  // merged per group
  }
}

void SceneRenderer::DrawLine(RenderDevice& device, const LineRenderer& l, const Camera& cam, Vec2 vp) {
  if (l.positions.size() < 2 || !Visible(l.color) || l.width <= 0) return;
  Projector px(cam, vp);
  std::vector<Vec2> pts;
  pts.reserve(l.positions.size());
  for (Vec3 p : l.positions) pts.push_back(px(l.useWorldSpace ? p.xy() : l.transform().TransformPoint(p.xy())));
  float w = l.width * px.ppu;
  if (l.dashLength <= 0) {
    device.DrawPolyline(pts, w, l.color);
    return;
  }
  // Dashes of dashLength with equal gaps; the texture offset scrolls the pattern (1 = one period).
  float dash = l.dashLength * px.ppu, period = 2 * dash;
  if (dash < 0.5f) {  // finer than a pixel: reads as a solid line
    device.DrawPolyline(pts, w, l.color);
    return;
  }
  std::vector<float> at(pts.size(), 0);  // arc length at each point
  for (size_t i = 1; i < pts.size(); ++i) at[i] = at[i - 1] + Vec2::Distance(pts[i - 1], pts[i]);
  float total = at.back();
  auto pointAt = [&](float d, size_t& seg) {
    while (seg + 2 < pts.size() && at[seg + 1] < d) ++seg;
    float len = at[seg + 1] - at[seg];
    float k = len > 1e-6f ? (d - at[seg]) / len : 0;
    return pts[seg] + (pts[seg + 1] - pts[seg]) * k;
  };
  float phase = std::fmod(l.textureOffset.x * period, period);
  if (phase < 0) phase += period;
  size_t seg = 0;
  std::vector<Vec2> piece;
  for (float d0 = -phase; d0 < total; d0 += period) {
    float a = std::max(d0, 0.0f), b = std::min(d0 + dash, total);
    if (b - a < 0.01f) continue;
    piece.clear();
    piece.push_back(pointAt(a, seg));
    for (size_t i = seg + 1; i + 1 < pts.size() && at[i] < b; ++i) piece.push_back(pts[i]);
    size_t endSeg = seg;
    piece.push_back(pointAt(b, endSeg));
    device.DrawPolyline(piece, w, l.color);
  }
}

// Puffs merge into one soft cloud (gas): the field of all of them, its opacity following the
// density, in the puffs' mean colour; fading puffs shrink out of it.
void SceneRenderer::DrawCloud(RenderDevice& device, const ParticleSystem& ps, const Camera& cam, Vec2 vp) {
  constexpr int kCloudLayer = 1000;
  const bool poison = ps.look == "poison";
  Projector px(cam, vp);
  Color sum{0, 0, 0, 0};
  float weight = 0;
  device.BeginLiquid(kCloudLayer, 6);
  for (const Particle& p : ps.particles()) {
    if (p.remainingLifetime <= 0 || !Visible(p.color)) continue;
    float r = std::max(0.5f, p.size * 0.5f * px.ppu) * (0.5f + 0.5f * std::sqrt(Clamp01(p.color.a)));
    device.AddLiquidDrop(px(p.position.xy()), r);
    sum = {sum.r + p.color.r, sum.g + p.color.g, sum.b + p.color.b, std::max(sum.a, p.color.a)};
    weight += 1;
  }
  if (weight <= 0) {
    device.EndLiquid({}, {});
    return;
  }
  Color body{sum.r / weight, sum.g / weight, sum.b / weight, 0.55f + 0.3f * sum.a};
  Color light = Color::Lerp(body, {1, 1, 1, body.a}, 0.45f);
  if (poison) AddPoisonSpores(device, ps, cam, vp);
  device.EndLiquid(body, light, LiquidStyle::Cloud);
}

void SceneRenderer::DrawParticles(RenderDevice& device, const ParticleSystem& ps, const Camera& cam, Vec2 vp) {
  Projector px(cam, vp);
  if (ps.look == "puff" || ps.look == "poison") {
    DrawCloud(device, ps, cam, vp);
    return;
  }
  // Spray under the water's surface is hidden by the water: a splash shows above it only.
  const LiquidField* water = waterDrawn_ ? device.LiquidLayer(0) : nullptr;
  for (const Particle& p : ps.particles()) {
    if (p.remainingLifetime <= 0 || !Visible(p.color)) continue;
    Vec2 c = px(p.position.xy());
    if (water && water->DensityAt(c) > LiquidField::kThreshold) continue;
    float r = std::max(0.5f, p.size * 0.5f * px.ppu);
    if (ps.look == "puff") {
      continue;  // merged into one cloud below
    } else if (ps.look == "spark") {
      // Calm motion: a looping glitter (embers over lava) is decoration and goes; one-off
      // sparks tell of a burn or a blast and stay, without their streaks.
      if (calmMotion_ && ps.loop) continue;
      Vec2 v{p.velocity.x, -p.velocity.y};  // screen y points down
      float len = v.Length();
      if (len > 1e-4f && !calmMotion_) device.DrawLine(c, c - v / len * (r * 3), std::max(1.0f, r * 0.7f), WithAlpha(p.color, 0.7f));
      device.FillCircle(c, r * 0.6f, Color::Lerp(p.color, {1, 1, 0.9f, p.color.a}, 0.5f));
    } else {
      device.FillCircle(c, r, p.color);
    }
  }
}

// ---- Canvases ---------------------------------------------------------------------------

void SceneRenderer::DrawImage(RenderDevice& device, const Image& img, Rect r, float scale, float rot, float alpha) {
  Color col = WithAlpha(img.color, alpha);
  Color oc = WithAlpha(img.outlineColor, alpha);
  bool outline = img.outlineWidth > 0 && Visible(oc);
  if (!Visible(col) && !outline) return;
  if (r.w <= 0 || r.h <= 0) return;
  Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
  Vec2 size{r.w, r.h};
  float radius = img.cornerRadius * scale;
  float ow = img.outlineWidth * scale;
  bool turned = std::fabs(rot) > 0.01f;
  float fa = img.filled ? Clamp01(img.fillAmount) : 1;
  bool radial = img.filled && img.fillMethod == FillMethod::Radial360 && fa < 1 && img.shape != ShapeKind::Image;
  // Polygon corners are in rect units around the centre, y up; the rect is in pixels, y down.
  auto polygon = [&] {
    std::vector<Vec2> pts;
    pts.reserve(img.points.size());
    float cs = std::cos(rot * kPi / 180), sn = std::sin(rot * kPi / 180);
    for (Vec2 p : img.points) {
      float x = p.x * r.w, y = p.y * r.h;
      pts.push_back({c.x + x * cs - y * sn, c.y - (x * sn + y * cs)});
    }
    return pts;
  };

  auto fillShape = [&] {
    if (!Visible(col)) return;
    switch (img.shape) {
      case ShapeKind::Circle: device.FillCircle(c, std::min(r.w, r.h) / 2, col); break;
      case ShapeKind::Ellipse: device.FillEllipse(c, r.w / 2, r.h / 2, rot, col); break;
      case ShapeKind::Polygon:
        if (img.points.size() >= 3) device.FillPolygon(polygon(), col);
        break;
      case ShapeKind::RoundedRect:
        if (turned) device.FillRotatedRoundedRect(c, size, radius, rot, col);
        else device.FillRoundedRect(r, radius, col);
        break;
      case ShapeKind::Image: {
        const Texture* t = img.sprite.empty() ? nullptr : TextureFor(device, img.sprite);
        if (t) device.DrawImage(t, r, rot, {col.r, col.g, col.b, 1}, col.a);
        break;
      }
      default:
        if (turned) device.FillRotatedRect(c, size, rot, col);
        else device.FillRect(r, col);
        break;
    }
  };

  if (fa <= 0) {
    // nothing of the fill shows; a frame may still
  } else if (radial) {
    // A pie from the origin side, clockwise: 0 bottom, 1 right, 2 top, 3 left.
    if (Visible(col)) {
      float start = kPi - static_cast<float>(img.fillOrigin % 4) * kPi / 2;
      float sweep = fa * 2 * kPi;
      bool round = img.shape == ShapeKind::Circle || img.shape == ShapeKind::Ellipse;
      float hw = r.w / 2, hh = r.h / 2;
      if (img.shape == ShapeKind::Circle) hw = hh = std::min(r.w, r.h) / 2;
      int steps = std::max(2, static_cast<int>(std::ceil(sweep / (2 * kPi) * 120)));
      std::vector<Vec2> pie{c};
      for (int i = 0; i <= steps; ++i) pie.push_back(BoxEdge(c, hw, hh, start + sweep * i / steps, round));
      device.FillPolygon(pie, col);
    }
  } else if (fa < 1) {
    Rect clip = r;
    bool vertical = img.fillMethod == FillMethod::Vertical || img.fillMethod == FillMethod::Radial360;
    if (!vertical) {
      clip.w = r.w * fa;
      if (img.fillOrigin == 1) clip.x = r.x + r.w - clip.w;
    } else {
      clip.h = r.h * fa;
      if (img.fillOrigin != 1) clip.y = r.y + r.h - clip.h;  // from the bottom unless origin is the top
    }
    device.PushClip(clip);
    fillShape();
    device.PopClip();
  } else {
    fillShape();
  }
  if (!outline) return;
  switch (img.shape) {
    case ShapeKind::Circle: device.StrokeCircle(c, std::min(r.w, r.h) / 2, ow, oc); break;
    case ShapeKind::Ellipse: device.StrokeEllipse(c, r.w / 2, r.h / 2, rot, ow, oc); break;
    case ShapeKind::RoundedRect: device.StrokeRotatedRoundedRect(c, size, radius, rot, ow, oc); break;
    case ShapeKind::Polygon:
      if (img.points.size() >= 3) device.StrokePolygon(polygon(), ow, oc);
      break;
    default: device.StrokeRotatedRect(c, size, rot, ow, oc); break;
  }
}

void SceneRenderer::DrawCanvases(RenderDevice& device, Vec2 vp) {
  // As CanvasesInDrawOrder: the first enabled canvas of each object, by sorting order.
  drawnCanvases_.clear();
  for (Canvas* c : canvases_) {
    GameObject* g = c->gameObject();
    if (!c->enabled() || c->IsDying() || (!drawnCanvases_.empty() && drawnCanvases_.back()->gameObject() == g)) continue;
    drawnCanvases_.push_back(c);
  }
  std::stable_sort(drawnCanvases_.begin(), drawnCanvases_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  LastDrawn().clear();
  for (Canvas* canvas : drawnCanvases_) DrawCanvasTree(device, canvas->gameObject(), vp);
}

// WalkCanvas's order without its copies: drawing changes no hierarchy. A child with a canvas
// of its own is drawn as that canvas, in its turn.
void SceneRenderer::DrawCanvasTree(RenderDevice& device, GameObject* g, Vec2 vp) {
  if (!g->activeInHierarchy() || g->IsDying()) return;
  float alpha = GroupAlpha(g);
  if (alpha <= 0.002f) return;  // a faded group hides its whole subtree
  graphics_.clear();
  for (const auto& owned : g->components())
    if (auto* gr = dynamic_cast<Graphic*>(owned.get()); gr && !gr->IsDying()) graphics_.push_back(gr);
  if (!graphics_.empty()) {
    float scale = 1;
    Rect r = UiScreenRect(g, vp, &scale);
    float rot = -g->transform().rotation();
    // A plain-colour cover reaches the window's edges whatever its aspect.
    const bool cover = UiFillsCanvas(g);
    const Rect whole{0, 0, vp.x, vp.y};
    for (Graphic* gr : graphics_) {
      if (!gr->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(gr)) {
        bool plain = img->shape == ShapeKind::Rect && !(img->filled && img->fillAmount < 1);
        Rect at = cover && plain ? whole : r;
        DrawImage(device, *img, at, scale, rot, alpha);
        Color col = WithAlpha(img->color, alpha);
        bool outlined = img->outlineWidth > 0 && Visible(WithAlpha(img->outlineColor, alpha));
        if (Visible(col) || outlined)
          LastDrawn().push_back({g->Path(), "image", at, cover && plain, col.a > 0.5f, {}});
      } else if (auto* raw = dynamic_cast<RawImage*>(gr)) {
        Color col = WithAlpha(raw->color, alpha);
        if (!Visible(col)) continue;
        if (raw->texture.empty()) {
          device.FillRect(cover ? whole : r, col);
          LastDrawn().push_back({g->Path(), "image", cover ? whole : r, cover, col.a > 0.5f, {}});
        } else if (const Texture* t = TextureFor(device, raw->texture)) {
          device.DrawImage(t, r, rot, {col.r, col.g, col.b, 1}, col.a);
          LastDrawn().push_back({g->Path(), "picture", r, false, col.a > 0.5f, {}});
        }
      } else if (auto* txt = dynamic_cast<Text*>(gr)) {
        Color col = WithAlpha(txt->color, alpha);
        if (txt->text.empty() || !Visible(col)) continue;
        float size = txt->fontSize * scale;
        float ow = txt->outlineWidth > 0 ? std::max(1.0f, txt->outlineWidth * scale) : 0;
        // Too wide for its rect: shrink to fit rather than spill over neighbours.
        Vec2 m = device.MeasureText(txt->text, size, txt->bold, ow);
        if (r.w > 0 && m.x > r.w) size = std::max(1.0f, size * r.w / m.x);
        if (size < 1) continue;
        TextAlignH h = AlignH(txt->alignment);
        TextAlignV v = AlignV(txt->alignment);
        Vec2 pos{h == TextAlignH::Left ? r.x : h == TextAlignH::Right ? r.x + r.w : r.x + r.w / 2,
                 v == TextAlignV::Top ? r.y : v == TextAlignV::Bottom ? r.y + r.h : r.y + r.h / 2};
        Rect ink = device.DrawText(txt->text, size, txt->bold, pos, h, v, col, WithAlpha(txt->outlineColor, alpha), ow);
        if (ink.w > 0 && ink.h > 0 && col.a > 0.3f) LastDrawn().push_back({g->Path(), "text", ink, false, true, txt->text});
      }
    }
  }
  for (GameObject* child : g->transform().children()) {
    bool ownCanvas = false;
    for (const auto& owned : child->components())
      if (auto* c = dynamic_cast<Canvas*>(owned.get()); c && c->enabled() && !c->IsDying()) ownCanvas = true;
    if (!ownCanvas) DrawCanvasTree(device, child, vp);
  }
}

// ---- Dumps and scripted taps --------------------------------------------------------------

namespace {

double Round1(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

Var RectEntry(const GameObject* g, Rect r) {
  Var e = Var::MakeObject();
  e.Set("name", Var(g->name));
  e.Set("path", Var(g->Path()));
  e.Set("x", Var(Round1(r.x)));
  e.Set("y", Var(Round1(r.y)));
  e.Set("w", Var(Round1(r.w)));
  e.Set("h", Var(Round1(r.h)));
  return e;
}

Rect WorldRectToPixels(const Camera& cam, Rect b, Vec2 vp) {
  Vec2 a = cam.WorldToScreenPointIn(Vec3(b.x, b.y), vp);
  Vec2 c = cam.WorldToScreenPointIn(Vec3(b.x + b.w, b.y + b.h), vp);
  float x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x);
  float y0 = vp.y - std::max(a.y, c.y), y1 = vp.y - std::min(a.y, c.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

namespace {

bool Within(const GameObject* o, const GameObject* root) {
  for (; o; o = o->transform().parent())
    if (o == root) return true;
  return false;
}

// Where a tap on `b` lands: the path of what takes a tap at the rect's centre, and the share
// of a grid of points over the rect that reach the button itself.
void HitEntry(Var& e, const Button* b, Rect r, Vec2 vp) {
  auto taker = [&](Vec2 p) -> const GameObject* {
    UiHit hit = UiRaycast({p.x, vp.y - p.y}, vp);
    if (!hit) return nullptr;
    return hit.button ? hit.button->gameObject() : hit.object;
  };
  const GameObject* atCentre = taker({r.x + r.w / 2, r.y + r.h / 2});
  e.Set("hit", Var(atCentre ? atCentre->Path() : std::string()));
  constexpr int kGrid = 7;
  int own = 0;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      Vec2 p{r.x + r.w * (i + 0.5f) / kGrid, r.y + r.h * (j + 0.5f) / kGrid};
      const GameObject* t = taker(p);
      if (t && Within(t, b->gameObject())) ++own;
    }
  e.Set("share", Var(static_cast<double>(own) / (kGrid * kGrid)));
}

}  // namespace

Var SceneRenderer::DumpScreen(int w, int h) {
  Vec2 vp{static_cast<float>(w), static_cast<float>(h)};
  Var out = Var::MakeObject();
  out.Set("width", Var(w));
  out.Set("height", Var(h));
  Rect safe = UiSafeArea(vp);
  Var safeVar = Var::MakeObject();
  safeVar.Set("x", Var(Round1(safe.x)));
  safeVar.Set("y", Var(Round1(safe.y)));
  safeVar.Set("w", Var(Round1(safe.w)));
  safeVar.Set("h", Var(Round1(safe.h)));
  Var corners = Var::MakeArray();
  TopCorners top = UiTopCorners(vp);
  for (const Rect& r : {top.left, top.right}) {
    Var c = Var::MakeObject();
    c.Set("x", Var(Round1(r.x)));
    c.Set("y", Var(Round1(r.y)));
    c.Set("w", Var(Round1(r.w)));
    c.Set("h", Var(Round1(r.h)));
    corners.push_back(c);
  }
  safeVar.Set("topCorners", corners);
  out.Set("safeArea", safeVar);
  // The last frame drawn at this size (a screenshot's): every interface part in drawing order.
  Var drawn = Var::MakeArray();
  for (const DrawnPart& d : LastDrawn()) {
    Var e = Var::MakeObject();
    e.Set("path", Var(d.path));
    e.Set("kind", Var(std::string(d.kind)));
    e.Set("x", Var(Round1(d.rect.x)));
    e.Set("y", Var(Round1(d.rect.y)));
    e.Set("w", Var(Round1(d.rect.w)));
    e.Set("h", Var(Round1(d.rect.h)));
    if (d.cover) e.Set("cover", Var(true));
    if (d.opaque) e.Set("opaque", Var(true));
    if (!d.text.empty()) e.Set("text", Var(d.text));
    drawn.push_back(e);
  }
  out.Set("drawn", drawn);
  Var buttons = Var::MakeArray();
  Var colliders = Var::MakeArray();
  Camera* cam = Camera::main();
  engine().ForEachObject([&](GameObject* g) {
    if (!g->activeInHierarchy() || g->IsDying()) return;
    for (Button* b : g->GetComponents<Button>()) {
      if (!b->enabled()) continue;
      Rect r = UiScreenRect(g, vp);
      Var e = RectEntry(g, r);
      e.Set("interactable", Var(b->IsInteractable()));
      HitEntry(e, b, r, vp);
      buttons.push_back(e);
      break;
    }
    if (!cam) return;
    for (Collider2D* c : g->GetComponents<Collider2D>()) {
      if (!c->enabled()) continue;
      Var e = RectEntry(g, WorldRectToPixels(*cam, c->WorldBounds(), vp));
      e.Set("trigger", Var(c->isTrigger));
      if (!g->tag.empty() && g->tag != "Untagged") e.Set("tag", Var(g->tag));
      if (const SpriteRenderer* s = g->GetComponent<SpriteRenderer>(); s && s->shape == ShapeKind::Liquid)
        e.Set("liquid", Var(true));
      colliders.push_back(e);
    }
  });
  out.Set("buttons", buttons);
  out.Set("colliders", colliders);
  return out;
}

bool SceneRenderer::ScreenPointOf(const std::string& name, Vec2& p) {
  GameObject* g = engine().Find(name);
  if (!g) return false;
  Vec2 vp{static_cast<float>(Screen().width), static_cast<float>(Screen().height)};
  bool ui = g->GetComponent<Button>() || g->GetComponent<RectTransform>() || g->GetComponent<Canvas>();
  if (ui) {
    Rect r = UiScreenRect(g, vp);
    p = {r.x + r.w / 2, r.y + r.h / 2};
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam) return false;
  Vec2 world = g->transform().position().xy();
  Collider2D* col = nullptr;
  for (Collider2D* c : g->GetComponentsInChildren<Collider2D>())
    if (c->enabled()) { col = c; break; }
  if (col) world = col->WorldCenter();
  Vec2 s = cam->WorldToScreenPointIn(Vec3(world), vp);
  p = {s.x, vp.y - s.y};
  return true;
}

}  // namespace pf
