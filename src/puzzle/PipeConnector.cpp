/*
 * Bends a drawn hose from a fixed origin to the finger, moves the water stream to its tip and wins
 * the level once the hose has been connected for long enough. Update filters the finger by play
 * state, screen band and obstacles, then DragTo rebuilds the curve and tests for the connection.
 * After that the finger is ignored, the stream is held at the fixed outlet and a timer leads to
 * the closing sequence. The line's last point links the steps: the stream is placed there and the
 * next obstacle probe starts there, so the line must be updated before either.
 */
#include "puzzle/PipeConnector.h"

#include <cmath>

#include "puzzle/LevelFlow.h"
#include "platform/input/input.h"
#include "platform/input/input_record.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "puzzle/WaterCreator.h"

using namespace pf;

PF_REGISTER_COMPONENT(PipeConnector) {
  t.Field("originPoint", &PipeConnector::originPoint);
  t.Field("defaultEndPoint", &PipeConnector::defaultEndPoint);
  t.Field("pointToConnect", &PipeConnector::pointToConnect);
  t.Field("waterGenerator", &PipeConnector::waterGenerator);
  t.Field("waterEndPoint", &PipeConnector::waterEndPoint);
  t.Field("_line", &PipeConnector::_line);
  t.Field("pipeSealRef", &PipeConnector::pipeSealRef);
}

// The three weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25. The curve touches p0 and
// p2 but is only drawn towards p1.
Vec3 PipeConnector::CalculateQuardraticBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2) {
  float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vec3 PipeConnector::Control(Vec3 origin, Vec3 end, bool dragging) {
  Vec3 control = (origin + end) * 0.5f;
  // An origin at height 5 and an end at 1 have their middle at 3, so the control point sits at 7;
  // an end level with the origin is treated as a lowered one.
  control.y += end.y > origin.y ? -4.0f : 4.0f;
  if (dragging) control.x += 4.0f;
  return control;
}

void PipeConnector::Build(Vec3 end, bool dragging) {
  GameObject* origin = originPoint.get();
  if (!origin || total < 1) return;
  Vec3 o = origin->transform().position();
  Vec3 control = Control(o, end, dragging);
  positions.resize(static_cast<size_t>(total));
  for (int i = 1; i <= total; ++i)
    positions[static_cast<size_t>(i - 1)] =
        CalculateQuardraticBezierPoint(static_cast<float>(i) / static_cast<float>(total), o, control, end);
  // The loop starts at t = 1/total so that its last point falls exactly on the end; the first slot
  // is then overwritten to fix the hose to its origin.
  positions[0] = o;
  if (LineRenderer* line = _line.get()) line->positions = positions;
}

void PipeConnector::MoveStreamToEnd() {
  GameObject* w = waterGenerator.get();
  LineRenderer* line = _line.get();
  if (w && line && !line->positions.empty()) w->transform().SetPosition(line->positions.back());
}

void PipeConnector::SetStream(bool on) {
  if (GameObject* w = waterGenerator.get())
    if (WaterCreator* c = w->GetComponent<WaterCreator>()) c->SetEnabled(on);
}

void PipeConnector::Start() {
  if (!originPoint || !defaultEndPoint || !pointToConnect || !waterGenerator || !waterEndPoint || !_line || !pipeSealRef) {
    engine().ReportAssetError("PipeConnector on \"" + gameObject()->Path() +
                              "\" needs originPoint, defaultEndPoint, pointToConnect, waterGenerator, waterEndPoint, "
                              "_line and pipeSealRef");
    return;
  }
  if (LineRenderer* line = _line.get()) {
    // The points are computed from world positions, so the line must not apply its own transform
    // to them.
    line->useWorldSpace = true;
    line->SetPositionCount(total);
  }
  positions.assign(static_cast<size_t>(total > 0 ? total : 0), Vec3{});
  if (GameObject* e = defaultEndPoint.get()) Build(e->transform().position(), false);
  MoveStreamToEnd();
  // Shut until the first touch: a hose left hanging would spill into the bowl for nothing.
  SetStream(false);
}

bool PipeConnector::Blocked(Vec2 from, Vec2 to) {
  Vec2 d = to - from;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Rounding up keeps the gaps within kProbeStep: a length of 0.12 gives 3 steps of 0.04 and 4
  // probes. A zero length gives no steps and a single probe at `to`.
  int steps = static_cast<int>(std::ceil(len / kProbeStep));
  for (int i = 0; i <= steps; ++i) {
    float f = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 1.0f;
    // All colliders at the point are asked for, so another one lying over an obstacle cannot hide
    // it.
    for (Collider2D* c : Physics2D::OverlapPointAll({from.x + d.x * f, from.y + d.y * f}))
      if (c->gameObject()->CompareTag("IgnorePipe")) return true;
  }
  return false;
}

void PipeConnector::DragTo(Vec3 finger) {
  GameObject* origin = originPoint.get();
  GameObject* target = pointToConnect.get();
  if (!origin || total < 1) return;
  const Vec3 o = origin->transform().position();
  positions.resize(static_cast<size_t>(total));
  // Each point takes the finger afresh; the one on which the finger first comes close enough
  // locks the pipe and places the seal, the rest still follow the finger.
  for (int i = 1; i <= total; ++i) {
    Vec3 end = finger;
    if (target && !connected) {
      Vec3 t = target->transform().position();
      Vec2 d = finger.xy() - t.xy();
      // Squares are compared, which saves a root: a finger off by 0.3 in both x and y gives 0.18,
      // under 0.25, and connects; off by 0.4 in both gives 0.32 and does not.
      if (d.x * d.x + d.y * d.y < kConnectDistance * kConnectDistance) {
        connected = true;
        end = t;
        if (GameObject* seal = pipeSealRef.get(); seal && !sealed_) {
          sealed_ = true;
          GameObject* copy = engine().Instantiate(seal, t, target->transform().rotation(), target->transform().parent());
          // Switched on explicitly, so the seal it is copied from can stay inactive in the scene.
          if (copy) copy->SetActive(true);
        }
      }
    }
    positions[static_cast<size_t>(i - 1)] =
        CalculateQuardraticBezierPoint(static_cast<float>(i) / static_cast<float>(total), o, Control(o, end, true), end);
  }
  positions[0] = o;
  if (LineRenderer* line = _line.get()) line->positions = positions;
}

void PipeConnector::Update() {
  const bool held = Input().GetMouseButton(0);
  // A finger bends the pipe only while the level is being played (not before it starts, not
  // under the pause page, not once it is over).
  if (held && !connected && LevelState::gameActive && !LevelState::isPause) {
    Vec2 pointer = Input().mousePosition();
    float h = static_cast<float>(Screen().height);
    // On a screen 1280 pixels high the band runs from 256 to 1024; outside it the hose and the
    // stream stay as they are.
    if (pointer.y > kBandLow * h && pointer.y < kBandHigh * h) {
      Camera* cam = Camera::main();
      Vec3 world = cam ? cam->ScreenToWorldPoint(pointer) : Vec3{pointer.x, pointer.y, 0};
      Collider2D* hit = Physics2D::OverlapPoint(world.xy());
      if (hit && hit->gameObject()->CompareTag("IgnorePipe")) {
        // A finger right on an obstacle shuts the water until it is held somewhere clear again.
        // Returning here skips none of the winning steps, since the hose is not yet connected in
        // this branch.
        SetStream(false);
        return;
      }
      SetStream(true);
      LineRenderer* line = _line.get();
      bool blocked = false;
      if (line && !line->positions.empty()) {
        // A finger held still against a rock asks the same question every frame.
        Vec2 from = line->positions.back().xy(), to = world.xy();
        // The stored ends start at 1e9, far from real positions, so the first drag always probes.
        if (!(from == probedFrom_ && to == probedTo_)) {
          probedFrom_ = from;
          probedTo_ = to;
          probedBlocked_ = Blocked(from, to);
        }
        blocked = probedBlocked_;
      }
      if (!blocked) {
        LevelRecord().MarkAction();
        DragTo(world);
        MoveStreamToEnd();
      }
    }
  }
  if (connected) {
    // Runs in the connecting frame too, so the outlet overrides the tip position just set by
    // MoveStreamToEnd.
    if (GameObject* w = waterGenerator.get())
      if (GameObject* e = waterEndPoint.get()) w->transform().SetPosition(e->transform().position());
    timer += Time().deltaTime;
    if (timer > kSecondsToWin) {
      StartSequence(ShowStarsAndComplete(), "ShowStarsAndComplete");
      // Pushes the timer far below the limit, so the sequence is not started again on the next
      // frame.
      timer = -100;
    }
  }
}

Sequence PipeConnector::ShowStarsAndComplete() {
  // The level is decided, as when the goal fills: play stops, and nothing (the in-game page
  // check, a stray finger) treats it as running any more.
  LevelState::gameActive = false;
  LevelFlow* gm = LevelFlow::Current();
  if (gm) {
    gm->SetStarsCollected(3);
    gm->MakeFishHappy();
  }
  for (int i = 0; i < 3; ++i) {
    // Fetched again after each wait, because the level flow may have gone in the meantime. The
    // stars appear at 0, 1 and 2 seconds and the level completes at 3.
    if ((gm = LevelFlow::Current())) gm->ShowStar(i);
    co_await Wait(1.0);
  }
  if ((gm = LevelFlow::Current())) gm->StartLevelComplete();
}
