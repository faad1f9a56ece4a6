/*
 * Moves a separate object along stored points, one small step per frame. A tap, shared out by
 * PinRules, flips the direction and sets the pin running; Update then calls the forward or
 * backward mover each frame until that mover runs off its end of the path and clears the trigger.
 * Both movers hand the real work to Step, which aims at the current index and advances it on
 * arrival. The arrow keys call the same movers without a tap.
 */
#include "puzzle/PinPathMover.h"

#include <algorithm>
#include <cmath>

#include "puzzle/LevelFlow.h"
#include "platform/input/input.h"
#include "platform/input/input_record.h"
#include "puzzle/PinPullerBase.h"

using namespace pf;

PF_REGISTER_COMPONENT(PinPathMover) {
  t.Field("pathPoints", &PinPathMover::pathPoints);
  t.Field("pathMoveObj", &PinPathMover::pathMoveObj);
  t.Field("pathOrientation", &PinPathMover::pathOrientation);
  t.Op("PinPulled", &PinPathMover::PinPulled);
  t.Op("MoveForward", &PinPathMover::MoveForward);
  t.Op("MoveBackwards", &PinPathMover::MoveBackwards);
}

void PinPathMover::Start() {
  path.clear();
  for (const auto& p : pathPoints) {
    GameObject* o = p.get();
    // An empty entry still takes a slot, so the indexes of path match those of pathPoints.
    path.push_back(o ? o->transform().position() : Vec3{});
  }
}

void PinPathMover::Update() {
  if (!LevelState::gameActive) {
    if (!sawPlay_) PinRules::KeepEarlyTap(gameObject());
    return;
  }
  sawPlay_ = true;
  if (PinRules::TappedPin() == gameObject()) {
    pf::LevelRecord().MarkAction();
    PinPulled();
  }
  if (pinTriggered) {
    if (_switch) MoveForward();
    else MoveBackwards();
  }
  if (Input().GetKey(Key::Right)) MoveForward();
  if (Input().GetKey(Key::Left)) MoveBackwards();
}

void PinPathMover::PinPulled() {
  pinTriggered = true;
  _switch = !_switch;
  PinRules::FinishHint();
  PinRules::PlayPinSound();
}

// With three points the index runs 0, 1, 2, then 3 on arrival at the last; the next call sees 3,
// puts it back to 2 and stops the run, so a later tap starts back from the last point.
void PinPathMover::MoveForward() {
  int last = static_cast<int>(path.size()) - 1;
  if (myPathIndex > last || last < 0) {
    myPathIndex = last < 0 ? 0 : std::clamp(myPathIndex, 0, last);
    pinTriggered = false;
    return;
  }
  Step(+1, 0);
}

void PinPathMover::MoveBackwards() {
  int last = static_cast<int>(path.size()) - 1;
  if (myPathIndex < 0 || last < 0) {
    myPathIndex = last < 0 ? 0 : std::clamp(myPathIndex, 0, last);
    pinTriggered = false;
    return;
  }
  // Going back, the half turn cancels the reversed heading: a move to the left has heading 180,
  // less 180 gives 0, the same facing as on the way out.
  Step(-1, -180.0f);
}

namespace {
// A normalised linear blend of two rotations about z, the short way round.
float BlendRotation(float fromDeg, float toDeg, float t) {
  float a = fromDeg * 0.5f * kDeg2Rad, b = toDeg * 0.5f * kDeg2Rad;
  float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  // Half angles that differ by more than 90 degrees mean the long way round, so one end is
  // negated. From 350 to 10 the halves are 175 and 5; 5 becomes 185, and a blend of 0.2 gives
  // about 177, so 354.
  if (ca * cb + sa * sb < 0) { cb = -cb; sb = -sb; }
  float c = ca + (cb - ca) * t, s = sa + (sb - sa) * t;
  return 2.0f * std::atan2(s, c) * kRad2Deg;
}
}  // namespace

void PinPathMover::Step(int indexStep, float facingOffset) {
  GameObject* obj = pathMoveObj.get();
  if (!obj) return;
  Transform& t = obj->transform();
  Vec3 goal = path[static_cast<size_t>(myPathIndex)];
  Vec3 pos = t.position();
  dirr = PinRules::Normalized(goal - pos);
  // Never past the point: a fixed step could otherwise jitter about it for ever.
  t.SetPosition(Vec3::MoveTowards(pos, goal, speed));
  if (pathOrientation && (dirr.x != 0 || dirr.y != 0)) {
    float heading = std::atan2(dirr.y, dirr.x) * kRad2Deg + facingOffset;
    // Here speed is a blend fraction, not a distance: 0.2 closes about a fifth of the remaining
    // turn each frame.
    t.SetRotation(BlendRotation(t.rotation(), heading, speed));
  }
  if (Vec3::Distance(t.position(), goal) < 0.1f) myPathIndex += indexStep;
}
