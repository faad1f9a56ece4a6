/*
 * Turns the pointer into interface hits and button clicks. Each raycast gathers its targets afresh
 * from the live scene in drawing order and takes the last one that contains the point. Between
 * frames only the router keeps state: the button held down and whether the interface owns the
 * press. Its routing runs once the frame's input is in, and consumes the pointer on frames the
 * interface owns.
 */
#include "platform/render/ui_input.h"

#include <algorithm>

#include "platform/input/input.h"

namespace pf {

std::vector<Canvas*> CanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  engine().ForEachObject([&](GameObject* g) {
    if (!g->activeInHierarchy() || g->IsDying()) return;
    for (Canvas* c : g->GetComponents<Canvas>())
      if (c->enabled()) { out.push_back(c); break; }
  });
  // Stable, so canvases with equal sortingOrder stay in scene order: A(1), B(0), C(1) becomes B,
  // A, C.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

static bool HasOwnCanvas(const GameObject* g) {
  for (Canvas* c : g->GetComponents<Canvas>())
    if (c->enabled()) return true;
  return false;
}

void WalkCanvas(Canvas* canvas, const std::function<bool(GameObject*)>& visit) {
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    if (!g->activeInHierarchy() || g->IsDying()) return;
    if (!visit(g)) return;
    // Copy: a visit must not be able to invalidate the iteration.
    std::vector<GameObject*> kids = g->transform().children();
    // A child with an enabled Canvas has its own entry in the canvas list, so walking it here
    // would visit it twice. If its Canvas is disabled, it counts as part of this one.
    for (GameObject* ch : kids)
      if (!HasOwnCanvas(ch)) walk(ch);
  };
  if (canvas && canvas->gameObject()) walk(canvas->gameObject());
}

float GroupAlpha(const GameObject* o) {
  float a = 1;
  for (; o; o = o->transform().parent())
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->enabled()) a *= g->alpha;
  return a;
}

static bool BlocksRaycasts(const GameObject* g) {
  for (CanvasGroup* cg : g->GetComponents<CanvasGroup>())
    if (cg->enabled() && !cg->blocksRaycasts) return false;
  return true;
}

static Button* EnabledButton(const GameObject* g) {
  for (Button* b : g->GetComponents<Button>())
    if (b->enabled()) return b;
  return nullptr;
}

UiHit UiRaycast(Vec2 input, Vec2 viewport) {
  struct Target {
    GameObject* object;
    Rect rect;
  };
  std::vector<Target> targets;
  for (Canvas* c : CanvasesInDrawOrder()) {
    WalkCanvas(c, [&](GameObject* g) {
      if (!BlocksRaycasts(g)) return false;
      bool target = EnabledButton(g) != nullptr;
      if (!target) {
        float group = GroupAlpha(g);
        for (Graphic* gr : g->GetComponents<Graphic>())
          if (gr->enabled() && gr->raycastTarget && gr->color.a * group > 0) { target = true; break; }
      }
      if (target) {
        Rect r = UiFillsCanvas(g) ? Rect{0, 0, viewport.x, viewport.y} : UiScreenRect(g, viewport);
        targets.push_back({g, r});
      }
      return true;
    });
  }
  // Flips y: in a viewport 600 high, an input y of 590 becomes 10, near the top.
  Vec2 p{input.x, viewport.y - input.y};  // rects are top-left based
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (!it->rect.Contains(p)) continue;
    UiHit hit;
    hit.object = it->object;
    // The button test comes before the canvas test, so a button on the canvas's own object still
    // counts.
    for (GameObject* a = it->object; a; a = a->transform().parent()) {
      if (Button* b = EnabledButton(a)) { hit.button = b; break; }
      if (HasOwnCanvas(a)) break;  // a button's press stays inside its canvas
    }
    return hit;
  }
  return {};
}

UiPointerRouter& UiPointerRouter::Get() {
  static UiPointerRouter r;
  return r;
}

void UiPointerRouter::Reset() {
  pressed_.reset();
  ownsPress_ = false;
}

void UiPointerRouter::Route() {
  InputState& in = Input();
  Vec2 vp{static_cast<float>(Screen().width), static_cast<float>(Screen().height)};
  if (in.GetMouseButtonDown()) {
    pressed_.reset();
    UiHit hit = UiRaycast(in.mousePosition(), vp);
    // Owned even when no button was hit, so a plain panel also holds the press until release.
    ownsPress_ = static_cast<bool>(hit);
    if (ownsPress_) {
      in.ConsumePointer();
      if (hit.button && hit.button->IsInteractable()) pressed_ = hit.button;
    }
  } else if (ownsPress_ && (in.GetMouseButton() || in.GetMouseButtonUp())) {
    in.ConsumePointer();
  }
  // Not an else branch: a press and release within one frame still clicks.
  if (in.GetMouseButtonUp()) {
    Button* b = pressed_.get();
    bool owned = ownsPress_;
    // State is copied out and cleared before Click, so whatever the click sets off finds the
    // router idle.
    Reset();
    // Checked again because the button may have been disabled or moved during the hold.
    if (owned && b && b->isActiveAndEnabled() && b->IsInteractable() &&
        UiRaycast(in.mousePosition(), vp).button == b) {
      b->Click();
    }
  }
}

void RouteUiPointer() { UiPointerRouter::Get().Route(); }

namespace {
// Forgets a press that was held when its scene went away.
class UiService : public EngineService {
 public:
  void OnSceneUnloaded() override { UiPointerRouter::Get().Reset(); }
};
}  // namespace

void InstallRenderComponents() {
  // Static, so the address handed to the engine outlives this call.
  static UiService service;
  engine().AddService(&service);
}

}  // namespace pf
