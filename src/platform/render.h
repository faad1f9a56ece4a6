#pragma once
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

#include "platform/engine.h"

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

// Bool parameters and triggers; the visual states are described in assets:
// each state names a parameter and value, the children to show and hide (paths
// below the animator's object), an optional wiggle (rotation swing in degrees at
// a rate) while it holds, and an optional fade of the object's alpha.
//  * A bool state holds while the bool has `value` (a bool never set is false);
//    whenever a parameter changes, every holding state is applied in list order,
//    so a later state wins over an earlier one on the same child.
//  * A trigger state (its parameter is a fired trigger, `value` true) applies
//    once; applying consumes the trigger. A trigger no state uses stays set
//    until ResetTrigger, as nothing consumed it.
//  * A state with an empty parameter is the entry state: applied on enable.
//  * The wiggle of the last holding bool state swings the object's local
//    rotation around its rotation before the wiggle: base + deg * sin(2 pi rate t).
//    When no wiggling state holds any more the base rotation comes back.
//  * alpha >= 0: the object's CanvasGroup (else its Graphics, else its
//    SpriteRenderers) fade to that alpha over fadeTime seconds (0: at once).
//  * A disabled animator keeps what it is told and applies it when enabled.
struct AnimatorState {
  std::string parameter;
  bool value = true;
  std::vector<std::string> show;
  std::vector<std::string> hide;
  float wiggleDegrees = 0;
  float wiggleRate = 0;
  float alpha = -1;
  float fadeTime = 0;
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  void SetBool(const std::string& name, bool v);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(bool entry);
  void ApplyState(const AnimatorState& s);
  void SetAlpha(float a);
  float CurrentAlpha() const;
  std::vector<std::pair<std::string, bool>> bools_;
  std::vector<std::string> triggers_;
  float wigglePhase_ = 0;
  float baseRotation_ = 0;
  bool haveBase_ = false;
  int wiggle_ = -1;  // index of the wiggling state, -1: none
  bool fading_ = false;
  float fadeFrom_ = 1, fadeTo_ = 1, fadeTime_ = 0, fadeT_ = 0;
};

// ---- Interface -------------------------------------------------------------------

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vec2 referenceSize{720, 1280};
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

// A click binding written in assets: the target object's component operation with its argument.
// `component` matches the type or any of its base types; an operation taking a component gets
// the first component of `argObject` of the type it takes. `component` "GameObject" with op
// "SetActive" and a bool switches the target itself.
struct ButtonBinding {
  Ref<GameObject> target;
  std::string component;  // type name on the target
  std::string op;         // registered operation
  Var arg;                // int, bool, float or string
  Ref<GameObject> argObject;  // for operations taking a component: its object
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  bool IsInteractable() const;  // own flag and every CanvasGroup above
  void SetInteractable(bool on) { interactable = on; }
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs the bindings then the code listeners (also used by scripted taps).
  void Click();

 private:
  std::vector<std::function<void()>> listeners_;
};

// A one-line text field: a press on it focuses it; typed characters and
// backspace then edit `text` (shown by `textComponent`).
class InputField : public Component {
 public:
  std::string text;
  Ref<Text> textComponent;
  int characterLimit = 32;
  void SetText(const std::string& t);
  bool isFocused() const { return focused_.get() == this; }
  void ActivateInputField() { focused_ = this; }
  void Update() override;
  void OnDisable() override;

 private:
  static Ref<InputField> focused_;
};

// Registers the render/interface service (pointer routing, animator clocks).
void InstallRenderComponents();

// Where an interface object sits in a target of `viewport` pixels (origin top-left): its
// RectTransform's rect, or for an object without one the rect it inherits (a Canvas: the
// whole canvas). *pixelScale (optional) receives window pixels per local unit.
// Null canvas (not under any Canvas): laid out on a default 720 x 1280 canvas.
Rect UiScreenRect(const GameObject* o, Vec2 viewport, float* pixelScale = nullptr);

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
template <>
struct FieldTraits<AnimatorState> {
  static constexpr bool kHasRefs = false;
  static bool Set(AnimatorState& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const AnimatorState& f);
};
template <>
struct FieldTraits<ButtonBinding> {
  static constexpr bool kHasRefs = true;
  static bool Set(ButtonBinding& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const ButtonBinding& f);
  static void Remap(ButtonBinding& f, const std::function<Object*(Object*)>& map);
};

}  // namespace pf
