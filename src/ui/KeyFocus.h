#pragma once
// Keyboard and gamepad play. Tab and the arrows move a focus between the pins of a level (and a
// pipe's hose end) and the controls of a page; Enter or Space presses what it is on with a tap at its centre, so a key
// obeys exactly the rules a finger does (a panel over the level blocks both). A drag pin is
// (or hose end) is grabbed by Enter, moved by the arrows and let go by Enter again; a focused path mover keeps
// its own Left/Right keys. P pauses, R retries, N goes on after a win. The ring shows only once
// a focus key has been used, and hides again at the next press of the mouse.
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"

class KeyFocus {
 public:
  enum class Kind { Control, TapPin, DragPin, PathPin };
  struct Target {
    pf::GameObject* object = nullptr;
    pf::Rect rect;   // screen pixels, origin top-left: all of it, for the ring and the order
    pf::Vec2 press;  // where Enter taps: the centre of one of its own colliders, or the control's
    Kind kind = Kind::Control;
  };

  static KeyFocus& Get();
  // Each frame after Input().BeginFrame(), before the interface routes the pointer.
  void Update();
  void Reset();
  // Where to draw the focus ring (pixels, origin top-left); false while it is hidden.
  bool Ring(pf::Rect& out) const;
  pf::GameObject* Focused() const { return focused_.get(); }

  // What can take the focus now, in reading order (rows top to bottom, then left to right):
  // enabled, interactable controls a tap at their centre would reach, and the pins on screen
  // that no control covers.
  static std::vector<Target> Targets();
  // The next target in reading order from `from` (-1: none yet), `step` +1 or -1, wrapping.
  static int Step(const std::vector<Target>& targets, int from, int step);
  // The nearest target from `from` whose centre lies in direction (dx, dy) (screen, y down);
  // `from` itself when there is none.
  static int Towards(const std::vector<Target>& targets, pf::Rect from, int fromIndex, float dx, float dy);

 private:
  void Tap(pf::Vec2 topLeft);
  void Grab(pf::Vec2 topLeft);
  void Release();
  bool PressNamed(const std::vector<Target>& targets, const std::vector<const char*>& names);

  pf::Ref<pf::GameObject> focused_;
  pf::Rect lastRect_;
  bool haveLast_ = false;
  bool onTarget_ = false;  // the focused object was a target at the last look
  bool lastWasPin_ = false;
  bool autoFocus_ = false;        // the focus was handed over, not chosen by the player
  bool handoverFromPin_ = false;  // ... from a pin that went away
  pf::Rect handoverFrom_;
  bool visible_ = false;
  bool grabbing_ = false;
  pf::Vec2 grabAt_;      // input pixels (origin bottom-left) of the held pointer
  int releaseIn_ = 0;    // frames until the release of a tap
  pf::Vec2 releaseAt_;
  bool ownPress_ = false;  // the pointer press next frame is ours, not the mouse's
};
