#pragma once
// The pipe levels: a flexible pipe hangs from a fixed origin and pours water from its end. The
// player drags the end with a finger, the pipe bending as a smooth curve; brought close to the
// connection point it locks, a seal appears, the water pours from the fixed outlet, and five
// seconds later the level is won with three stars. There is no way to lose a pipe level.
// The hose is shut until a finger first bends it, then pours for good, let go or not. It
// cannot pass through an obstacle tagged "IgnorePipe": the end follows the finger only where
// the way from the end to the finger is clear of one, so a finger dragged across a rock leaves
// the hose on its near side.
#include <vector>

#include "platform/core/engine.h"

namespace pf { class LineRenderer; }

class PipeConnector : public pf::Component {
 public:
  pf::Ref<pf::GameObject> originPoint, defaultEndPoint, pointToConnect;
  pf::Ref<pf::GameObject> waterGenerator;  // carries the WaterCreator stream
  pf::Ref<pf::GameObject> waterEndPoint;
  pf::Ref<pf::LineRenderer> _line;
  pf::Ref<pf::GameObject> pipeSealRef;

  bool connected = false;
  float timer = 0;
  std::vector<pf::Vec3> positions;
  int total = 10;

  // Pointer heights (fractions of the screen) between which a finger bends the pipe.
  static constexpr float kBandLow = 0.2f, kBandHigh = 0.8f;
  static constexpr float kConnectDistance = 0.5f;
  static constexpr float kSecondsToWin = 5.0f;
  // Steps, in world units, at which the way from the hose's end to the finger is probed.
  static constexpr float kProbeStep = 0.05f;

  static pf::Vec3 CalculateQuardraticBezierPoint(float t, pf::Vec3 p0, pf::Vec3 p1, pf::Vec3 p2);
  pf::Sequence ShowStarsAndComplete();

  void Start() override;
  void Update() override;

 private:
  // The pipe's points for end point E; the control point sags below a raised end and bows above
  // a lowered one, and leans right while a finger drags.
  static pf::Vec3 Control(pf::Vec3 origin, pf::Vec3 end, bool dragging);
  void Build(pf::Vec3 end, bool dragging);
  void DragTo(pf::Vec3 finger);
  void SetStream(bool on);
  void MoveStreamToEnd();
  // True when a straight way from `from` to `to` runs over an "IgnorePipe" collider.
  static bool Blocked(pf::Vec2 from, pf::Vec2 to);
  bool sealed_ = false;
  pf::Vec2 probedFrom_{1e9f, 1e9f}, probedTo_{1e9f, 1e9f};
  bool probedBlocked_ = false;
};
