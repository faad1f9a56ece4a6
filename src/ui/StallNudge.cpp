#include "ui/StallNudge.h"

#include <cmath>

#include "puzzle/LevelFlow.h"
#include "platform/input/input.h"
#include "platform/core/layers.h"
#include "platform/physics/physics.h"
#include "platform/core/time.h"

using namespace pf;

PF_REGISTER_COMPONENT(StallNudge) {
  t.Field("prompt", &StallNudge::prompt);
  t.Field("stillSeconds", &StallNudge::stillSeconds);
  t.Field("moveTolerance", &StallNudge::moveTolerance);
}

namespace {
constexpr float kLookEvery = 0.5f;  // seconds of game time between two looks

// A drop that slipped out of the level falls for ever below the sand; it is not play.
bool OnStage(Vec2 p) { return std::fabs(p.x) < 8.0f && std::fabs(p.y) < 12.0f; }

// Water, lava and gas drops live on their own physics layers.
bool IsDrop(const GameObject* g) { return g->layer() == layers::kWater || g->layer() == layers::kLava || g->layer() == layers::kGas; }
}

void StallNudge::Start() { ShowPrompt(false); }

void StallNudge::ShowPrompt(bool on) {
  if (GameObject* p = prompt.get(); p && p->activeSelf() != on) p->SetActive(on);
}

bool StallNudge::Moved() {
  std::vector<Body> now;
  LevelFlow* gm = LevelFlow::Current();
  GameObject* layout = gm ? gm->CurrentLayout() : nullptr;
  if (!layout) return false;
  for (Rigidbody2D* rb : layout->GetComponentsInChildren<Rigidbody2D>()) {
    GameObject* g = rb->gameObject();
    if (!rb->enabled() || !g->activeInHierarchy()) continue;
    Vec2 p = rb->transform().position().xy();
    if (OnStage(p)) now.push_back({p, IsDrop(g)});
  }
  bool moved = now.size() != lastPositions_.size();
  // A resting pool still jiggles drop by drop: liquid counts as moving when it flows as a
  // whole; anything solid (a pin, a stone, an enemy) when it moves at all.
  float dropTravel = 0;
  int drops = 0;
  for (size_t i = 0; !moved && i < now.size(); ++i) {
    Vec2 d = now[i].position - lastPositions_[i].position;
    float dist = std::sqrt(d.x * d.x + d.y * d.y);
    if (now[i].drop) {
      dropTravel += dist;
      ++drops;
    } else {
      moved = dist > moveTolerance;
    }
  }
  if (!moved && drops > 0) moved = dropTravel / static_cast<float>(drops) > moveTolerance;
  lastPositions_ = std::move(now);
  return moved;
}

void StallNudge::Update() {
  bool playing = LevelState::gameActive && !LevelState::isPause && LevelState::verdict == LevelState::Verdict::None;
  if (!playing) {
    stillFor = 0;
    playerActed = false;
    lastPositions_.clear();
    ShowPrompt(false);
    return;
  }
  // Before the first touch a level at rest is simply waiting for the player.
  if (Input().GetMouseButtonDown(0) && !Input().PointerConsumed()) playerActed = true;
  sinceLook_ += Time().deltaTime;
  if (sinceLook_ < kLookEvery) return;
  float dt = sinceLook_;
  sinceLook_ = 0;
  if (Moved() || !playerActed) {
    stillFor = 0;
    ShowPrompt(false);
    return;
  }
  stillFor += dt;
  if (stillFor >= stillSeconds) ShowPrompt(true);
}
