#pragma once
// A pin that slides out on a tap or follows the finger inside a box. This twin
// of PinPuller keeps running when play stops and neither sounds nor closes the
// hint; both share the rules below.
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "puzzle/PinFieldSet.h"

namespace pf { class Collider2D; }

class PinPullerBase : public PinFieldSet<PinPullerBase> {
 public:
  // Set by the tutorial hint page: the player's first pin move ends the hint.
  static std::function<void()> OnPlayerMovedPin;

  void Start() override;
  void Update() override;

  void PinPulled();
  void PinFreezTo(bool toOrigin);
  void PinMover();
  void PindDragger();
};

// Rules shared by the pins. Templates over the twin pin classes, instantiated
// in PinPullerBase.cpp for PinPuller and PinPullerBase.
namespace PinRules {

// Colliders under the primary pointer, through the main camera; empty without one.
std::vector<pf::Collider2D*> AllAtPointer();
pf::Collider2D* FirstAtPointer();
// A collider that counts as a grab of the pin on `own`: tagged "Pin" and on that very object.
bool IsOwnPinCollider(const pf::Collider2D* c, const pf::GameObject* own);
// Below min gives min, otherwise above max gives max; the bounds are never swapped.
float ClampUnordered(float v, float min, float max);
pf::Vec3 ClampToDragBox(pf::Vec3 p, pf::Vec3 orig, pf::Vec3 end, bool isCrossMove);
pf::Vec3 Normalized(pf::Vec3 v);
// A finger's reach: a pin takes a tap this far (world units) beyond its colliders, around the
// ring and along the bar. The world is scaled by the window's height, so the reach is too
// (0.4 units is 26 px at 1280 px high).
constexpr float kTapReach = 0.4f;
// How far `world` lies from the pin's colliders (0 inside one); a large number without any.
float DistanceToPin(const pf::GameObject* pin, pf::Vec2 world);
// The pin a tap at `world` is for: of the pins whose reach holds it, the nearest. Every pin
// counts (frozen and drag pins too), so a tap on one never pulls its neighbour.
pf::GameObject* PinAt(pf::Vec2 world);
// The pin this frame's tap is for, or null: a fresh press the interface did not take, or a tap
// kept from before the level accepted input, handed out in its first frame of play.
pf::GameObject* TappedPin();
// While the level does not yet accept input: keeps this frame's press for the first frame
// of play (the latest press wins). `keeper` is the pin that saw it; its death drops the tap.
void KeepEarlyTap(pf::GameObject* keeper);
// Closes the tutorial hint when a hint controller exists.
void FinishHint();
// The pin sound: clip 1 of the third effects source, no delay.
void PlayPinSound();

template <class P> void SetUp(P& pin);
template <class P> void Taps(P& pin);
template <class P> void Mover(P& pin);
// `hintOnRelease`: the end of a drag closes the tutorial hint.
template <class P> void Dragger(P& pin, bool hintOnRelease);

}  // namespace PinRules
