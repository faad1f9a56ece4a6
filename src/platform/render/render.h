#pragma once
// platform/render: the drawing components (sprites, interface, animators, buttons, input
// fields), object tweens, interface input and the scene renderer.
//
// Rendering and interface components. The render service walks the live scene
// each frame: world sprites, lines and particles through the camera, then the
// screen-space canvases on top. The same code draws into a window or into an
// offscreen surface for screenshots.
//
// Interface layout: an object with a RectTransform sits in its parent's rect;
// anchors, pivot and size place it, and the object's transform localPosition
// (x, y) is its anchored position in canvas units, so position tweens move
// interface elements directly. Canvas units are those of the reference size
// (720 x 1280), scaled to the window.
//
// Pointer routing: a press goes to the top-most interactable button under it;
// only when no control took it does the world see it (InputState::ConsumePointer).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf {

enum class ShapeKind { Circle = 0, Ellipse, Rect, RoundedRect, Polygon, Capsule, Image, Liquid };

class Camera : public Component {
 public:
  float orthographicSize = 10;  // half the view height in world units
  Color backgroundColor = Color::FromRGBA(0x1b5e6bff);
  Color backgroundBottom = Color::FromRGBA(0x9be3e0ff);  // soft vertical gradient

  static Camera* main();
  Vec3 ScreenToWorldPoint(Vec2 pixel) const;  // pixel origin bottom-left
  Vec2 WorldToScreenPoint(Vec3 world) const;  // pixel origin bottom-left
  Vec2 WorldToViewportPoint(Vec3 world) const;  // 0..1, origin bottom-left
  float PixelsPerUnit() const;
  // The same for a target of `viewport` pixels (renderers, dumps); the above use Screen().
  Vec3 ScreenToWorldPointIn(Vec2 pixel, Vec2 viewport) const;
  Vec2 WorldToScreenPointIn(Vec3 world, Vec2 viewport) const;
  float PixelsPerUnitIn(Vec2 viewport) const;
};

// A shape, an image or a liquid drop in the world.
class SpriteRenderer : public Component {
 public:
  ShapeKind shape = ShapeKind::Rect;
  Vec2 size{1, 1};             // width/height (circle: diameter = size.x)
  float cornerRadius = 0.1f;   // rounded rect
  std::vector<Vec2> points;    // polygon (local)
  Color color;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;      // world units
  std::string image;           // PNG path under assets/ (shape Image)
  int sortingOrder = 0;
  bool flipX = false;
  int liquidGroup = 0;         // shape Liquid: 0 water, 1 lava, 2 gas; drawn merged

  Color GetColor() const { return color; }
  void SetColor(Color c) { color = c; }
};

class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  float width = 0.1f;
  Color color;
  bool useWorldSpace = true;
  int sortingOrder = 0;
  Vec2 textureOffset;  // scrolls the dash pattern of the line
  float dashLength = 0; // 0: solid

  void SetPosition(int index, Vec3 p);
  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
};

// ---- Interface -------------------------------------------------------------------

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vec2 referenceSize{720, 1280};
  // An edge strip (the banner): laid out on the whole window, and while it shows, the strip it
  // draws along the window's bottom or top edge is kept out of every other canvas's region.
  bool reservesEdge = false;
  // Laid out on the whole window, over any edge strip (a full-screen advert).
  bool fullWindow = false;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const { return transform().localPosition().xy(); }
  void SetAnchoredPosition(Vec2 p);
  // The rect in window pixels, origin top-left (for dumps and scripted taps).
  Rect ScreenRect() const;
  // The rect in canvas units, origin bottom-left of the canvas (x, y: bottom-left corner).
  Rect CanvasRect() const;
  // ScreenRect for a target of `viewport` pixels.
  Rect ScreenRectIn(Vec2 viewport) const;
  // Window pixels per local unit of this element (canvas scale times the scales above and of itself).
  float PixelScaleIn(Vec2 viewport) const;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Base of everything drawn on a canvas with a colour.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
  Color GetColor() const { return color; }
  void SetColor(Color c) { color = c; }
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image : public Graphic {
 public:
  ShapeKind shape = ShapeKind::Rect;  // Rect, RoundedRect, Circle, Ellipse, Polygon, Image
  std::string sprite;                 // PNG path under assets/ when shape is Image
  std::vector<Vec2> points;           // Polygon: corners in rect units (-0.5..0.5, y up)
  float cornerRadius = 12;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;
  bool filled = false;                // use the fill amount
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
};

class RawImage : public Graphic {
 public:
  std::string texture;  // PNG path under assets/, or a downloaded picture's cache key
};

enum class TextAnchor { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 40;
  bool bold = true;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color outlineColor{0.05f, 0.1f, 0.15f, 1};
  float outlineWidth = 2;
  Text() { raycastTarget = false; }
};

// Registers the render/interface service (pointer routing, animator clocks).
void InstallRenderComponents();

// Calm motion: decorative motion the engine itself drives (animator wiggles, punches, drifting
// gas, pulsing lava, sparkles) holds still while `source` says so; the game hands in the
// player's reduced-motion setting. No source: never calm.
void SetCalmMotionSource(bool (*source)());
bool CalmMotion();

// Where an interface object sits in a target of `viewport` pixels (origin top-left): its
// RectTransform's rect, or for an object without one the rect it inherits (a Canvas: the
// whole canvas). *pixelScale (optional) receives window pixels per local unit.
// Null canvas (not under any Canvas): laid out on a default 720 x 1280 canvas.
Rect UiScreenRect(const GameObject* o, Vec2 viewport, float* pixelScale = nullptr);
// The window's region (pixels, origin top-left) that the canvases other than edge strips are
// fitted into: the window less the strips of the edge canvases showing now.
Rect UiSafeArea(Vec2 viewport);
// The top bar's two corners (left, right) inside the safe area: reserved for the bar's own
// buttons (pause, sound, settings, the balance). Level art and the pages' other controls and
// texts keep out of them, so the bar never sits over something a player must see or tap.
struct TopCorners {
  Rect left, right;
};
TopCorners UiTopCorners(Vec2 viewport);
// True when the object's rect is its whole canvas, unturned: a cover (a page's dim, an
// advert's backdrop). Covers are drawn and hit over the whole window, so a window of
// another aspect than the canvas shows no uncovered strips beside them.
bool UiFillsCanvas(const GameObject* o);

// Designer values of the types above. Shapes and text anchors take their number or their
// name ("roundedRect", "middleCenter"); states and bindings are JSON objects.
template <>
struct FieldTraits<ShapeKind> {
  static constexpr bool kHasRefs = false;
  static bool Set(ShapeKind& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(ShapeKind f) { return Var(static_cast<int>(f)); }
};
template <>
struct FieldTraits<TextAnchor> {
  static constexpr bool kHasRefs = false;
  static bool Set(TextAnchor& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(TextAnchor f) { return Var(static_cast<int>(f)); }
};

}  // namespace pf

// The interface components with behaviour of their own.
#include "platform/render/render_animator.h"
#include "platform/render/render_button.h"
#include "platform/render/render_input_field.h"
