// Rendering and interface components: camera maths, interface layout, designer values of
// shapes and anchors, and the registration of the drawn types with their fields.
#include "platform/render/render.h"
#include "platform/render/render_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input/input.h"
#include "platform/core/log.h"

namespace pf {

// ---- Designer values ----------------------------------------------------------------

namespace {

// Lengths are compared first, so a prefix such as "rect" never matches "roundedRect". Case is
// folded on both sides, and the casts to unsigned char are needed because tolower is undefined for
// negative char values.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Reads an enum from its number or its name. The position in `names` becomes the enum value, so
// each table must keep the enum's order. On failure `err` is filled and `f` keeps its old value.
template <class E, size_t N>
bool ReadNamedEnum(E& f, const Var& v, const char* const (&names)[N], const char* what, std::string& err) {
  if (v.IsInt()) {
    int64_t i = v.AsInt();
    if (i < 0 || i >= static_cast<int64_t>(N)) {
      err = std::string(what) + " number " + std::to_string(i) + " out of range 0.." + std::to_string(N - 1);
      return false;
    }
    f = static_cast<E>(i);
    return true;
  }
  if (v.IsString()) {
    for (size_t i = 0; i < N; ++i)
      if (SameName(v.AsString(), names[i])) { f = static_cast<E>(i); return true; }
    err = std::string("unknown ") + what + " \"" + v.AsString() + "\"";
    return false;
  }
  err = std::string("expected a ") + what + " name or number, got " + v.KindName();
  return false;
}

// Same order as ShapeKind: "polygon" stands at index 4, the value of ShapeKind::Polygon. The
// table's length also bounds the numbers accepted, so a new kind needs a name here before
// designers can use it even by number.
const char* const kShapeNames[] = {"circle", "ellipse", "rect", "roundedRect", "polygon", "capsule", "image", "liquid"};
// Same order as TextAnchor, row by row from the top, three to a row: "middleCenter" is row 1,
// column 1, so 1 * 3 + 1 = 4.
const char* const kAnchorNames[] = {"upperLeft",  "upperCenter", "upperRight", "middleLeft", "middleCenter",
                                    "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};

}  // namespace

// Refuses an object at its first key outside `keys`, so a misspelt field is reported instead of
// silently ignored. The key "comment" passes everywhere, which lets designers annotate their data.
bool CheckFieldKeys(const Var& v, std::initializer_list<const char*> keys, std::string& err) {
  for (const auto& [k, val] : v.members()) {
    bool ok = k == "comment";
    for (const char* key : keys) ok = ok || k == key;
    if (!ok) { err = "unknown key \"" + k + "\""; return false; }
  }
  return true;
}


bool FieldTraits<ShapeKind>::Set(ShapeKind& f, const Var& v, FieldContext&, std::string& err) {
  return ReadNamedEnum(f, v, kShapeNames, "shape", err);
}

bool FieldTraits<TextAnchor>::Set(TextAnchor& f, const Var& v, FieldContext&, std::string& err) {
  return ReadNamedEnum(f, v, kAnchorNames, "text anchor", err);
}

// ---- Camera ---------------------------------------------------------------------------

static Vec2 ScreenViewport() { return {static_cast<float>(Screen().width), static_cast<float>(Screen().height)}; }

Camera* Camera::main() {
  // The cameras of active objects, found again only when the scene's structure changes (a
  // frame asks several times); what may change meanwhile is checked at each call.
  static uint64_t version = 0;
  static std::vector<Camera*> cameras;
  // The version must be compared before the list is read: the list holds raw pointers, which are
  // good only for the structure they were collected from.
  if (version != engine().StructureVersion()) {
    version = engine().StructureVersion();
    cameras = engine().FindObjectsOfType<Camera>();
  }
  for (Camera* c : cameras)
    if (c->enabled() && !c->IsDestroyedItself()) return c;
  // Null when no collected camera is enabled, so callers have to test the result.
  return nullptr;
}

// The view height is twice orthographicSize: a 1280-pixel-high viewport with size 10 gives 1280 /
// 20 = 64 pixels per unit. The floor of 1e-4 keeps a zero or negative size from dividing by zero
// or mirroring the view. Width plays no part, so a wider window shows more world.
float Camera::PixelsPerUnitIn(Vec2 viewport) const {
  float half = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
  return viewport.y / (2 * half);
}

// The viewport's centre falls on the camera's position. At 720 x 1280, 64 pixels per unit and the
// camera at the origin, pixel (680, 640) becomes ((680 - 360) / 64, 0) = (5, 0). The result lies
// on z = 0, and the camera's rotation is not applied.
Vec3 Camera::ScreenToWorldPointIn(Vec2 pixel, Vec2 viewport) const {
  float ppu = PixelsPerUnitIn(viewport);
  Vec3 c = transform().position();
  return {c.x + (pixel.x - viewport.x / 2) / ppu, c.y + (pixel.y - viewport.y / 2) / ppu, 0};
}

// Exact inverse of ScreenToWorldPointIn in x and y; change the two together. World (5, 0) in the
// same setup returns to 5 * 64 + 360 = 680, 640.
Vec2 Camera::WorldToScreenPointIn(Vec3 world, Vec2 viewport) const {
  float ppu = PixelsPerUnitIn(viewport);
  Vec3 c = transform().position();
  return {(world.x - c.x) * ppu + viewport.x / 2, (world.y - c.y) * ppu + viewport.y / 2};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 pixel) const { return ScreenToWorldPointIn(pixel, ScreenViewport()); }
Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToScreenPointIn(world, ScreenViewport()); }
float Camera::PixelsPerUnit() const { return PixelsPerUnitIn(ScreenViewport()); }

Vec2 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec2 vp = ScreenViewport();
  Vec2 p = WorldToScreenPointIn(world, vp);
  // Points outside the view give values below 0 or above 1; nothing is clamped. A viewport side of
  // zero yields 0 instead of a division by zero.
  return {vp.x > 0 ? p.x / vp.x : 0, vp.y > 0 ? p.y / vp.y : 0};
}

// ---- LineRenderer ----------------------------------------------------------------------

void LineRenderer::SetPosition(int index, Vec3 p) {
  // A bad index is logged and dropped; the line does not grow. SetPositionCount has to make room
  // first.
  if (index < 0 || index >= positionCount()) {
    LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " outside 0.." +
             std::to_string(positionCount() - 1) + " on " + gameObject()->name);
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

// ---- Interface layout --------------------------------------------------------------------

namespace {

// An element's rect in its parent's unscaled space, and the map p * s + t from that
// space to canvas units (scales of the element and of everything above it).
struct UiFrame {
  Rect r;
  Vec2 s{1, 1};
  Vec2 t{0, 0};
  // Null when no Canvas stands above the element; kDefaultCanvas is then used for its size.
  const Canvas* canvas = nullptr;
};

constexpr Vec2 kDefaultCanvas{720, 1280};

// The root of every frame: the rect starts at (0, 0) and the map is the identity, so canvas units
// are the space all descendants end up in.
UiFrame CanvasFrame(const Canvas* c) {
  UiFrame f;
  Vec2 ref = c ? c->referenceSize : kDefaultCanvas;
  f.r = {0, 0, ref.x, ref.y};
  f.canvas = c;
  return f;
}

// Walks up to the nearest Canvas and builds the rect on the way back down. A Canvas ends the walk,
// so nothing above it affects the layout. With default anchors and pivot, size 100 x 100 and
// position (10, 20) on a 720 x 1280 canvas, the anchor point is (360, 640), the pivot (370, 660)
// and the rect (320, 610, 100, 100). Rotation is not taken into account.
UiFrame ResolveFrame(const GameObject* o) {
  if (const Canvas* c = o->GetComponent<Canvas>()) return CanvasFrame(c);
  const GameObject* parent = o->transform().parent();
  UiFrame p = parent ? ResolveFrame(parent) : CanvasFrame(nullptr);
  const RectTransform* rt = o->GetComponent<RectTransform>();
  // Without a RectTransform the anchors span the whole parent and the size delta is zero, so the
  // object takes its parent's rect, still shifted by its own position and scale.
  Vec2 aMin = rt ? rt->anchorMin : Vec2{0, 0};
  Vec2 aMax = rt ? rt->anchorMax : Vec2{1, 1};
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Vec2 delta = rt ? rt->sizeDelta : Vec2{0, 0};
  Vec2 pos = o->transform().localPosition().xy();
  Vec2 porg{p.r.x, p.r.y}, psize{p.r.w, p.r.h};
  Vec2 lo{porg.x + psize.x * aMin.x, porg.y + psize.y * aMin.y};
  Vec2 hi{porg.x + psize.x * aMax.x, porg.y + psize.y * aMax.y};
  // When both anchors coincide, hi - lo is zero and sizeDelta is the size itself. When they
  // stretch, it is added to the span: anchors 0 to 1 in a 720-wide parent with a delta of -40 give
  // 680.
  Vec2 size = hi - lo + delta;
  Vec2 pv{lo.x + (hi.x - lo.x) * pivot.x + pos.x, lo.y + (hi.y - lo.y) * pivot.y + pos.y};
  UiFrame f;
  f.canvas = p.canvas;
  // The rect stays unscaled because children are laid out against it; scales travel only in s and
  // t, so each is applied once.
  f.r = {pv.x - size.x * pivot.x, pv.y - size.y * pivot.y, size.x, size.y};
  Vec3 sc = o->transform().localScale();
  // Scaling about the pivot: q = pv + (x - pv) * sc, then the parent's map.
  f.s = {sc.x * p.s.x, sc.y * p.s.y};
  // With pv.x = 370, a scale of 0.5 and an identity parent, t.x is 185. The edges 320 and 420 map
  // to 345 and 395, still centred on 370.
  f.t = {(pv.x - pv.x * sc.x) * p.s.x + p.t.x, (pv.y - pv.y * sc.y) * p.s.y + p.t.y};
  return f;
}

// A negative scale swaps the edges, so min and fabs restore a rect with a non-negative size.
Rect FrameCanvasRect(const UiFrame& f) {
  float x0 = f.r.x * f.s.x + f.t.x, x1 = (f.r.x + f.r.w) * f.s.x + f.t.x;
  float y0 = f.r.y * f.s.y + f.t.y, y1 = (f.r.y + f.r.h) * f.s.y + f.t.y;
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// A canvas fits its region keeping its aspect, centred: an edge canvas (the banner) the whole
// window, every other canvas the safe area.
void FitCanvas(const Canvas* c, Rect region, float& k, Vec2& off, float& refH) {
  Vec2 ref = c ? c->referenceSize : kDefaultCanvas;
  // A canvas with no usable reference size is fitted as the default one, which keeps the divisions
  // below valid.
  if (ref.x <= 0 || ref.y <= 0) ref = kDefaultCanvas;
  // The smaller ratio wins so that both sides fit. A 720 x 1280 canvas in a 1440 x 2000 region
  // gets min(2, 1.5625) = 1.5625, is 1125 pixels wide and leaves 157.5 on each side.
  k = std::min(region.w / ref.x, region.h / ref.y);
  if (k < 0) k = 0;
  off = {region.x + (region.w - ref.x * k) / 2, region.y + (region.h - ref.y * k) / 2};
  // Handed back because the fallback may have replaced the canvas's own height, and the flip to a
  // top-left origin must use the height that was fitted.
  refH = ref.y;
}

void CanvasPlacement(const UiFrame& f, Vec2 viewport, float& k, Vec2& off, float& refH) {
  // Edge canvases must not ask UiSafeArea for their region: it measures their strips through this
  // function, and those strips are what define the safe area.
  Rect region = (f.canvas && (f.canvas->reservesEdge || f.canvas->fullWindow)) ? Rect{0, 0, viewport.x, viewport.y} : UiSafeArea(viewport);
  FitCanvas(f.canvas, region, k, off, refH);
}

// Canvas y runs up and window y runs down, so the rect's top edge is subtracted from the canvas
// height. At scale 1 in a 720 x 1280 window, canvas rect (320, 610, 100, 100) lands at y = 1280 -
// 710 = 570.
Rect ToScreen(const UiFrame& f, Vec2 viewport, float* pixelScale) {
  Rect cr = FrameCanvasRect(f);
  float k, refH;
  Vec2 off;
  CanvasPlacement(f, viewport, k, off, refH);
  // Only the vertical scale is reported, without its sign; an element stretched unevenly has
  // another scale across.
  if (pixelScale) *pixelScale = k * std::fabs(f.s.y);
  return {off.x + cr.x * k, off.y + (refH - (cr.y + cr.h)) * k, cr.w * k, cr.h * k};
}

}  // namespace

Rect UiSafeArea(Vec2 viewport) {
  // The edge canvases of active objects, found again only when the scene's structure changes.
  static uint64_t version = 0;
  static std::vector<Canvas*> edges;
  // No real viewport is negative, so the first call computes the area even if the structure
  // version is still 0.
  static Vec2 lastViewport{-1, -1};
  static Rect safe;
  if (version != engine().StructureVersion() || !(lastViewport == viewport)) {
    version = engine().StructureVersion();
    lastViewport = viewport;
    edges.clear();
    for (Canvas* c : engine().FindObjectsOfType<Canvas>())
      if (c->reservesEdge) edges.push_back(c);
    float top = 0, bottom = 0;
    for (Canvas* c : edges) {
      if (!c->enabled() || c->IsDestroyedItself() || !c->gameObject()->activeInHierarchy()) continue;
      float k, refH;
      Vec2 off;
      FitCanvas(c, {0, 0, viewport.x, viewport.y}, k, off, refH);
      // What the edge canvas shows: the rects of its visible children. A strip that reaches
      // the bottom (top) of the window takes its height off the others' region.
      for (GameObject* ch : c->gameObject()->transform().children()) {
        if (!ch->activeInHierarchy() || !ch->GetComponent<RectTransform>()) continue;
        Rect r = ToScreen(ResolveFrame(ch), viewport, nullptr);
        if (r.w <= 0 || r.h <= 0) continue;
        // One pixel of slack absorbs rounding. In a 1280-high window a strip at y = 1180, 100
        // high, gives bottom = 100. Strips at the same edge take the larger extent, not the sum.
        // The bottom is tested first, so a child touching both edges counts there only, and one
        // touching neither reserves nothing.
        if (r.y + r.h >= viewport.y - 1.0f) bottom = std::max(bottom, viewport.y - r.y);
        else if (r.y <= 1.0f) top = std::max(top, r.y + r.h);
      }
    }
    // Strips that together exceed the window leave a height of zero rather than a negative one.
    // The width is never reduced.
    float h = std::max(0.0f, viewport.y - top - bottom);
    safe = {0, top, viewport.x, h};
  }
  return safe;
}

TopCorners UiTopCorners(Vec2 viewport) {
  // In the units of a 720 x 1280 canvas: two 90-unit buttons one over the other, with margins.
  constexpr Vec2 kCorner{160, 230};
  float k, refH;
  Vec2 off;
  // The null canvas selects the default 720 x 1280 layout. In a window of that size without
  // strips, k is 1, the left corner is (0, 0, 160, 230) and the right one starts at x = 720 - 160
  // = 560.
  FitCanvas(nullptr, UiSafeArea(viewport), k, off, refH);
  const float w = kCorner.x * k, h = kCorner.y * k;
  return {{off.x, off.y, w, h}, {off.x + kDefaultCanvas.x * k - w, off.y, w, h}};
}

bool UiFillsCanvas(const GameObject* o) {
  // A Canvas itself is not a cover, and a turned object is refused because its frame ignores
  // rotation and would look like a full rect.
  if (!o || o->GetComponent<Canvas>() || std::fabs(o->transform().rotation()) > 0.01f) return false;
  UiFrame f = ResolveFrame(o);
  Vec2 ref = f.canvas ? f.canvas->referenceSize : kDefaultCanvas;
  // Compared in canvas units, so the answer does not depend on the window. Anchors 0 to 1 with no
  // size delta pass; with a delta of -2 and a centred pivot the rect starts at 1, beyond the
  // slack, and fails.
  Rect r = FrameCanvasRect(f);
  constexpr float kSlack = 0.5f;  // canvas units
  return std::fabs(r.x) <= kSlack && std::fabs(r.y) <= kSlack && std::fabs(r.w - ref.x) <= kSlack &&
         std::fabs(r.h - ref.y) <= kSlack;
}

Rect UiScreenRect(const GameObject* o, Vec2 viewport, float* pixelScale) {
  // *pixelScale is not written for a null object, so the caller should give it a starting value.
  if (!o) return {};
  return ToScreen(ResolveFrame(o), viewport, pixelScale);
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Vec3 lp = transform().localPosition();
  // z is carried over, since the anchored position covers only x and y.
  transform().SetLocalPosition({p.x, p.y, lp.z});
}

Rect RectTransform::CanvasRect() const { return FrameCanvasRect(ResolveFrame(gameObject())); }
Rect RectTransform::ScreenRectIn(Vec2 viewport) const { return ToScreen(ResolveFrame(gameObject()), viewport, nullptr); }
Rect RectTransform::ScreenRect() const { return ScreenRectIn(ScreenViewport()); }
float RectTransform::PixelScaleIn(Vec2 viewport) const {
  float s = 0;
  ToScreen(ResolveFrame(gameObject()), viewport, &s);
  return s;
}

// ---- Registration -------------------------------------------------------------------------------

PF_REGISTER_COMPONENT(Camera) {
  // The strings are the keys under which designer data names the fields. Changing one breaks data
  // that uses it, while a C++ member can be renamed freely.
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("backgroundBottom", &Camera::backgroundBottom);
}

PF_REGISTER_COMPONENT(SpriteRenderer) {
  t.Field("shape", &SpriteRenderer::shape);
  t.Field("size", &SpriteRenderer::size);
  t.Field("cornerRadius", &SpriteRenderer::cornerRadius);
  t.Field("points", &SpriteRenderer::points);
  t.Field("color", &SpriteRenderer::color);
  t.Field("outlineColor", &SpriteRenderer::outlineColor);
  t.Field("outlineWidth", &SpriteRenderer::outlineWidth);
  t.Field("image", &SpriteRenderer::image);
  t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("liquidGroup", &SpriteRenderer::liquidGroup);
}

PF_REGISTER_COMPONENT(LineRenderer) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("width", &LineRenderer::width);
  t.Field("color", &LineRenderer::color);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("sortingOrder", &LineRenderer::sortingOrder);
  t.Field("textureOffset", &LineRenderer::textureOffset);
  t.Field("dashLength", &LineRenderer::dashLength);
}

PF_REGISTER_COMPONENT(Canvas) {
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("referenceSize", &Canvas::referenceSize);
  t.Field("reservesEdge", &Canvas::reservesEdge);
  t.Field("fullWindow", &Canvas::fullWindow);
}

PF_REGISTER_COMPONENT(RectTransform) {
  // The position has no field here because it lives in the transform's localPosition, not in this
  // component.
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

PF_REGISTER_COMPONENT(CanvasGroup) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

PF_REGISTER_COMPONENT(Graphic) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

PF_REGISTER_COMPONENT(Image) {
  // Brings in Graphic's color and raycastTarget, so they are not listed again here.
  t.Base<Graphic>();
  t.Field("shape", &Image::shape);
  t.Field("sprite", &Image::sprite);
  t.Field("points", &Image::points);
  t.Field("cornerRadius", &Image::cornerRadius);
  t.Field("outlineColor", &Image::outlineColor);
  t.Field("outlineWidth", &Image::outlineWidth);
  t.Field("filled", &Image::filled);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
}

PF_REGISTER_COMPONENT(RawImage) {
  t.Base<Graphic>();
  t.Field("texture", &RawImage::texture);
}

PF_REGISTER_COMPONENT(Text) {
  t.Base<Graphic>();
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("bold", &Text::bold);
  // Goes through FieldTraits<TextAnchor>, so data may give the anchor's name or its number.
  t.Field("alignment", &Text::alignment);
  t.Field("outlineColor", &Text::outlineColor);
  t.Field("outlineWidth", &Text::outlineWidth);
}

namespace {
bool (*calmMotionSource)() = nullptr;
}  // namespace

void SetCalmMotionSource(bool (*source)()) { calmMotionSource = source; }
// The source is asked on each call and nothing is cached, so a changed setting takes effect at the
// next query. Passing null to SetCalmMotionSource returns to never calm.
bool CalmMotion() { return calmMotionSource && calmMotionSource(); }

}  // namespace pf
