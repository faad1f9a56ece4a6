#include "puzzle/PipeConnector.h"

#include "puzzle/LevelFlow.h"
#include "platform/input/input.h"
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

Vec3 PipeConnector::CalculateQuardraticBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2) {
  float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vec3 PipeConnector::Control(Vec3 origin, Vec3 end, bool dragging) {
  Vec3 control = (origin + end) * 0.5f;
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

bool PipeConnector::StreamOn() const {
  GameObject* w = waterGenerator.get();
  WaterCreator* c = w ? w->GetComponent<WaterCreator>() : nullptr;
  return c && c->enabled();
}

void PipeConnector::Start() {
  if (!originPoint || !defaultEndPoint || !pointToConnect || !waterGenerator || !waterEndPoint || !_line || !pipeSealRef) {
    engine().ReportAssetError("PipeConnector on \"" + gameObject()->Path() +
                              "\" needs originPoint, defaultEndPoint, pointToConnect, waterGenerator, waterEndPoint, "
                              "_line and pipeSealRef");
    return;
  }
  if (LineRenderer* line = _line.get()) {
    line->useWorldSpace = true;
    line->SetPositionCount(total);
  }
  positions.assign(static_cast<size_t>(total > 0 ? total : 0), Vec3{});
  if (GameObject* e = defaultEndPoint.get()) Build(e->transform().position(), false);
  MoveStreamToEnd();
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
      if (d.x * d.x + d.y * d.y < kConnectDistance * kConnectDistance) {
        connected = true;
        end = t;
        if (GameObject* seal = pipeSealRef.get(); seal && !sealed_) {
          sealed_ = true;
          GameObject* copy = engine().Instantiate(seal, t, target->transform().rotation(), target->transform().parent());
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
  // A stream nobody watches need not run for ever: a loose hose left alone rests, and any
  // touch opens it again (before the finger logic below, which may stop it over a rock).
  const bool held = Input().GetMouseButton(0);
  sinceTouch_ = held ? 0 : sinceTouch_ + Time().deltaTime;
  if (resting_ && (held || connected)) {
    resting_ = false;
    SetStream(true);
  } else if (!resting_ && !connected && sinceTouch_ > kRestAfter && StreamOn()) {
    resting_ = true;
    SetStream(false);
  }
  // A finger bends the pipe only while the level is being played (not before it starts, not
  // under the pause page, not once it is over).
  if (held && !connected && LevelState::gameActive && !LevelState::isPause) {
    Vec2 pointer = Input().mousePosition();
    float h = static_cast<float>(Screen().height);
    if (pointer.y > kBandLow * h && pointer.y < kBandHigh * h) {
      Camera* cam = Camera::main();
      Vec3 world = cam ? cam->ScreenToWorldPoint(pointer) : Vec3{pointer.x, pointer.y, 0};
      Collider2D* hit = Physics2D::OverlapPoint(world.xy());
      if (hit && hit->gameObject()->CompareTag("IgnorePipe")) {
        SetStream(false);
        return;
      }
      SetStream(true);
      DragTo(world);
      MoveStreamToEnd();
    }
  }
  if (connected) {
    if (GameObject* w = waterGenerator.get())
      if (GameObject* e = waterEndPoint.get()) w->transform().SetPosition(e->transform().position());
    timer += Time().deltaTime;
    if (timer > kSecondsToWin) {
      StartSequence(ShowStarsAndComplete(), "ShowStarsAndComplete");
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
    if ((gm = LevelFlow::Current())) gm->ShowStar(i);
    co_await Wait(1.0);
  }
  if ((gm = LevelFlow::Current())) gm->StartLevelComplete();
}
