#include "ui/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "game/LevelState.h"
#include "platform/core/run_state.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/ui_input.h"
#include "puzzle/PinPathMover.h"
#include "puzzle/PinPuller.h"
#include "puzzle/PinPullerBase.h"
#include "puzzle/PinPullerType2.h"
#include "puzzle/PipeConnector.h"
#include "ui/UiHandler.h"

using namespace pf;

namespace {

Vec2 Viewport() { return {static_cast<float>(Screen().width), static_cast<float>(Screen().height)}; }
Vec2 Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
Vec2 ToInput(Vec2 topLeft) { return {topLeft.x, static_cast<float>(Screen().height) - topLeft.y}; }

// The pin kind of an object tagged "Pin", or false when no pin component drives it.
bool PinKind(GameObject* g, KeyFocus::Kind& kind) {
  if (auto* p = g->GetComponent<PinPuller>(); p && p->enabled()) {
    kind = p->_pinType == pinType::dragger ? KeyFocus::Kind::DragPin : KeyFocus::Kind::TapPin;
    return true;
  }
  if (auto* p = g->GetComponent<PinPullerBase>(); p && p->enabled()) {
    kind = p->_pinType == pinType::dragger ? KeyFocus::Kind::DragPin : KeyFocus::Kind::TapPin;
    return true;
  }
  if (auto* p = g->GetComponent<PinPathMover>(); p && p->enabled()) {
    kind = KeyFocus::Kind::PathPin;
    return true;
  }
  if (auto* p = g->GetComponent<PinPullerType2>(); p && p->enabled()) {
    kind = KeyFocus::Kind::TapPin;
    return true;
  }
  return false;
}

// The union of the pin's colliders on screen, and the centre of the first: a tap there is
// sure to land on the pin itself, where the union's centre may fall in a gap.
bool PinRect(GameObject* g, const Camera& cam, Vec2 vp, Rect& out, Vec2& press) {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (Collider2D* c : g->GetComponents<Collider2D>()) {
    if (!c->enabled()) continue;
    Rect b = c->WorldBounds();
    Vec2 a = cam.WorldToScreenPointIn(Vec3(b.x, b.y), vp);
    Vec2 d = cam.WorldToScreenPointIn(Vec3(b.x + b.w, b.y + b.h), vp);
    float l = std::min(a.x, d.x), r = std::max(a.x, d.x);
    float t = vp.y - std::max(a.y, d.y), btm = vp.y - std::min(a.y, d.y);
    if (!any) press = {(l + r) / 2, (t + btm) / 2};
    x0 = any ? std::min(x0, l) : l;
    y0 = any ? std::min(y0, t) : t;
    x1 = any ? std::max(x1, r) : r;
    y1 = any ? std::max(y1, btm) : btm;
    any = true;
  }
  out = {x0, y0, x1 - x0, y1 - y0};
  return any;
}

// Reading order: rows a few per cent of the screen high, then left to right.
bool ReadsBefore(const KeyFocus::Target& a, const KeyFocus::Target& b, float row) {
  Vec2 ca = Centre(a.rect), cb = Centre(b.rect);
  int ra = static_cast<int>(std::floor(ca.y / row)), rb = static_cast<int>(std::floor(cb.y / row));
  if (ra != rb) return ra < rb;
  return ca.x < cb.x;
}

RunStateReset resetFocus([] { KeyFocus::Get().Reset(); });

}  // namespace

KeyFocus& KeyFocus::Get() {
  static KeyFocus* f = new KeyFocus;
  return *f;
}

void KeyFocus::Reset() { *this = KeyFocus(); }

std::vector<KeyFocus::Target> KeyFocus::Targets() {
  std::vector<Target> out;
  const Vec2 vp = Viewport();
  auto onScreen = [&](const Rect& r) {
    Vec2 c = Centre(r);
    return r.w > 0 && r.h > 0 && c.x >= 0 && c.x <= vp.x && c.y >= 0 && c.y <= vp.y;
  };
  for (Canvas* canvas : CanvasesInDrawOrder()) {
    WalkCanvas(canvas, [&](GameObject* g) {
      Button* b = g->GetComponent<Button>();
      if (b && b->enabled() && b->IsInteractable()) {
        Rect r = UiScreenRect(g, vp);
        // Only a control a tap would reach: not hidden behind a panel, not faded out.
        if (onScreen(r) && UiRaycast(ToInput(Centre(r)), vp).button == b) out.push_back({g, r, Centre(r), Kind::Control});
      }
      return true;
    });
  }
  if (Camera* cam = Camera::main()) {
    engine().ForEachObject([&](GameObject* g) {
      if (!g->activeInHierarchy() || g->IsDying() || !g->CompareTag("Pin")) return;
      Kind kind;
      Rect r;
      Vec2 press;
      if (!PinKind(g, kind) || !PinRect(g, *cam, vp, r, press)) return;
      if (press.x < 0 || press.y < 0 || press.x > vp.x || press.y > vp.y) return;  // slid off screen
      if (UiRaycast(ToInput(press), vp)) return;  // under a page: a finger could not reach it
      out.push_back({g, r, press, kind});
    });
    // A pipe's loose hose end is dragged like a drag pin: the hose follows the held pointer.
    engine().ForEachObject([&](GameObject* g) {
      if (!g->activeInHierarchy() || g->IsDying()) return;
      PipeConnector* pipe = g->GetComponent<PipeConnector>();
      if (!pipe || !pipe->enabled() || pipe->connected || pipe->positions.empty()) return;
      Vec2 end = cam->WorldToScreenPointIn(pipe->positions.back(), vp);
      Vec2 press{end.x, vp.y - end.y};
      if (press.x < 0 || press.y < 0 || press.x > vp.x || press.y > vp.y || UiRaycast(end, vp)) return;
      const float half = vp.x * 0.04f;
      out.push_back({g, {press.x - half, press.y - half, 2 * half, 2 * half}, press, Kind::DragPin});
    });
  }
  const float row = std::max(1.0f, vp.y * 0.04f);
  std::stable_sort(out.begin(), out.end(), [row](const Target& a, const Target& b) { return ReadsBefore(a, b, row); });
  return out;
}

int KeyFocus::Step(const std::vector<Target>& targets, int from, int step) {
  const int n = static_cast<int>(targets.size());
  if (n == 0) return -1;
  if (from < 0) return step > 0 ? 0 : n - 1;
  return ((from + step) % n + n) % n;
}

int KeyFocus::Towards(const std::vector<Target>& targets, Rect from, int fromIndex, float dx, float dy) {
  Vec2 c = Centre(from);
  int best = fromIndex;
  float bestScore = 0;
  for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
    if (i == fromIndex) continue;
    Vec2 t = Centre(targets[i].rect);
    float along = (t.x - c.x) * dx + (t.y - c.y) * dy;
    float across = std::fabs((t.x - c.x) * dy - (t.y - c.y) * dx);
    if (along <= 1.0f) continue;
    // Straight ahead beats a nearer target far to the side.
    float score = along + 2.0f * across;
    if (best == fromIndex || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

bool KeyFocus::Ring(Rect& out) const {
  if (!visible_ || !onTarget_ || !focused_.get() || !haveLast_) return false;
  out = lastRect_;
  return true;
}

void KeyFocus::Tap(Vec2 topLeft) {
  Vec2 p = ToInput(topLeft);
  Input().Push({InputEvent::Type::PointerDown, p, Key::None});
  releaseIn_ = 2;  // down next frame, up the frame after: a tap as a script writes it
  releaseAt_ = p;
  ownPress_ = true;
}

void KeyFocus::Grab(Vec2 topLeft) {
  grabAt_ = ToInput(topLeft);
  Input().Push({InputEvent::Type::PointerDown, grabAt_, Key::None});
  grabbing_ = true;
  ownPress_ = true;
}

void KeyFocus::Release() {
  if (!grabbing_) return;
  Input().Push({InputEvent::Type::PointerUp, grabAt_, Key::None});
  grabbing_ = false;
}

bool KeyFocus::PressNamed(const std::vector<Target>& targets, const std::vector<const char*>& names) {
  for (const char* name : names)
    for (const Target& t : targets)
      if (t.kind == Kind::Control && t.object->name == name) {
        focused_ = t.object;
        lastRect_ = t.rect;
        haveLast_ = true;
        Tap(t.press);
        return true;
      }
  return false;
}

void KeyFocus::Update() {
  InputState& in = Input();
  if (releaseIn_ > 0 && --releaseIn_ == 0) in.Push({InputEvent::Type::PointerUp, releaseAt_, Key::None});
  // A press of the mouse (or a scripted tap) puts the ring away; our own taps do not.
  if (in.GetMouseButtonDown() && !ownPress_) {
    visible_ = false;
    if (grabbing_) grabbing_ = false;  // the mouse took the pointer over
  }
  if (in.GetMouseButtonDown()) ownPress_ = false;

  bool focusKey = false;
  for (Key k : {Key::Tab, Key::BackTab, Key::Left, Key::Right, Key::Up, Key::Down, Key::Return, Key::Space})
    if (in.GetKeyDown(k)) focusKey = true;
  const bool shortcut = in.GetKeyDown(Key::P) || in.GetKeyDown(Key::R) || in.GetKeyDown(Key::N);
  const bool escapeWhileHeld = grabbing_ && in.GetKeyDown(Key::Escape);
  if (!focusKey && !shortcut && !escapeWhileHeld && !visible_) return;

  std::vector<Target> targets = Targets();
  int at = -1;
  for (int i = 0; i < static_cast<int>(targets.size()); ++i)
    if (targets[i].object == focused_.get()) at = i;
  // The focused target went away (pulled off screen, a new page, a new scene): a pulled pin
  // hands over to the nearest pin, since the player is working the pins; anything else to the
  // first control of what now shows. Until the player moves the focus the choice is made again
  // every frame, so a page still sliding in ends up with its first control focused.
  if (at < 0 && visible_ && haveLast_ && !autoFocus_) {
    autoFocus_ = true;
    handoverFromPin_ = lastWasPin_;
    handoverFrom_ = lastRect_;
  }
  if (autoFocus_ && visible_ && !targets.empty() && !grabbing_) {
    int pick = -1;
    if (handoverFromPin_) {
      Vec2 c = Centre(handoverFrom_);
      float best = 0;
      for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        if (targets[i].kind == Kind::Control) continue;
        Vec2 t = Centre(targets[i].rect);
        float d = (t.x - c.x) * (t.x - c.x) + (t.y - c.y) * (t.y - c.y);
        if (pick < 0 || d < best) {
          pick = i;
          best = d;
        }
      }
    }
    at = pick >= 0 ? pick : 0;
    focused_ = targets[at].object;
  }
  if (at >= 0) {
    lastRect_ = targets[at].rect;
    haveLast_ = true;
  }
  onTarget_ = at >= 0;
  if (at >= 0 && !autoFocus_) lastWasPin_ = targets[at].kind != Kind::Control;

  if (escapeWhileHeld) {
    in.TakeKey(Key::Escape);  // Esc lets go of the pin; it does not also open the exit panel
    Release();
    return;
  }
  if (in.GetKeyDown(Key::P) && PressNamed(targets, {"PauseBtn", "ResumeBtn", "ContinueBtn"})) in.TakeKey(Key::P);
  if (in.GetKeyDown(Key::R)) {
    // A level in play has no retry control on screen: R retries it as the pages' RETRY does.
    auto* ui = dynamic_cast<UiHandler*>(UIHandlerBase::Instance);
    if (PressNamed(targets, {"RetryBtn", "StallRetryBtn"})) in.TakeKey(Key::R);
    else if (ui && LevelState::gameActive && !LevelState::isPause) {
      in.TakeKey(Key::R);
      ui->OnlyRetry();
    }
  }
  if (in.GetKeyDown(Key::N) && PressNamed(targets, {"NextBtn", "BossBtn"})) in.TakeKey(Key::N);
  if (!focusKey) return;

  autoFocus_ = false;  // the player takes the focus from here
  const Kind kind = at >= 0 ? targets[at].kind : Kind::Control;
  // The first focus key shows where the focus is; it does not act yet.
  if (!visible_) {
    visible_ = true;
    if (at < 0) {
      at = Step(targets, -1, in.GetKeyDown(Key::BackTab) ? -1 : 1);
      if (at >= 0) {
        focused_ = targets[at].object;
        lastRect_ = targets[at].rect;
        haveLast_ = true;
        onTarget_ = true;
      }
    }
    for (Key k : {Key::Tab, Key::BackTab, Key::Up, Key::Down, Key::Return, Key::Space}) in.TakeKey(k);
    if (kind != Kind::PathPin) {
      in.TakeKey(Key::Left);
      in.TakeKey(Key::Right);
    }
    return;
  }

  if (grabbing_) {
    // A held drag pin: the arrows move the finger, Enter or Space lets go.
    const float step = std::max(4.0f, Viewport().x * 0.05f);
    Vec2 move{};
    if (in.GetKeyDown(Key::Left)) move.x -= step;
    if (in.GetKeyDown(Key::Right)) move.x += step;
    if (in.GetKeyDown(Key::Up)) move.y += step;
    if (in.GetKeyDown(Key::Down)) move.y -= step;
    if (move.x != 0 || move.y != 0) {
      grabAt_ = {grabAt_.x + move.x, grabAt_.y + move.y};
      in.Push({InputEvent::Type::PointerMove, grabAt_, Key::None});
    }
    if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space)) Release();
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down, Key::Return, Key::Space, Key::Tab, Key::BackTab})
      in.TakeKey(k);
    return;
  }

  if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space)) {
    if (at >= 0) {
      if (kind == Kind::DragPin) Grab(targets[at].press);
      else Tap(targets[at].press);
    }
    in.TakeKey(Key::Return);
    in.TakeKey(Key::Space);
    return;
  }

  int next = at;
  if (in.GetKeyDown(Key::Tab)) next = Step(targets, at, +1);
  else if (in.GetKeyDown(Key::BackTab)) next = Step(targets, at, -1);
  else {
    float dx = 0, dy = 0;
    // A focused path mover answers Left and Right itself (it steps along its path while held).
    const bool ownArrows = kind == Kind::PathPin;
    if (in.GetKeyDown(Key::Left) && !ownArrows) dx = -1;
    if (in.GetKeyDown(Key::Right) && !ownArrows) dx = 1;
    if (in.GetKeyDown(Key::Up)) dy = -1;
    if (in.GetKeyDown(Key::Down)) dy = 1;
    if (dx != 0 || dy != 0) {
      next = at < 0 ? Step(targets, -1, 1) : Towards(targets, targets[at].rect, at, dx, dy);
    }
  }
  for (Key k : {Key::Tab, Key::BackTab, Key::Up, Key::Down}) in.TakeKey(k);
  if (kind != Kind::PathPin) {
    in.TakeKey(Key::Left);
    in.TakeKey(Key::Right);
  }
  if (next >= 0 && next < static_cast<int>(targets.size())) {
    focused_ = targets[next].object;
    lastRect_ = targets[next].rect;
    haveLast_ = true;
    onTarget_ = true;
  }
}
