#pragma once
// Pointer routing for the interface. A press goes to the top-most raycast target
// under it: later canvases (higher sortingOrder, then scene order) and later
// objects in a canvas's hierarchy lie on top. Targets are enabled Buttons and
// Graphics with raycastTarget whose alpha (times their CanvasGroups') is above 0;
// a CanvasGroup with blocksRaycasts false takes its subtree out. When a target is
// hit the press is consumed (the world never sees it, so a full-screen panel
// blocks the level), and the nearest enabled Button at or above the target is
// pressed if it is interactable. Releasing over the same button clicks it. While
// an interface press is held its frames stay consumed.
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace pf {

struct UiHit {
  GameObject* object = nullptr;  // the top-most raycast target
  Button* button = nullptr;      // the enabled button at or above it, if any
  explicit operator bool() const { return object != nullptr; }
};

// Active enabled canvases in drawing order: sortingOrder, then scene order.
std::vector<Canvas*> CanvasesInDrawOrder();
// Depth first over a canvas's active objects, the canvas's own object first. `visit`
// returns false to skip an object's children. Nested canvases are left to their own turn.
void WalkCanvas(Canvas* canvas, const std::function<bool(GameObject*)>& visit);
// Product of the enabled CanvasGroup alphas at and above `o`.
float GroupAlpha(const GameObject* o);

// The top-most target at an input position (pixels, origin bottom-left) in a viewport.
UiHit UiRaycast(Vec2 inputPosition, Vec2 viewport);

class UiPointerRouter {
 public:
  static UiPointerRouter& Get();
  // Reads this frame's pointer state from Input() (after BeginFrame).
  void Route();
  void Reset();
  Button* Pressed() const { return pressed_.get(); }

 private:
  Ref<Button> pressed_;
  bool ownsPress_ = false;
};

// Called by the host's input hook right after Input().BeginFrame().
void RouteUiPointer();

}  // namespace pf
