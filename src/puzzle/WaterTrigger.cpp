/*
 * Drops entering the trigger are counted by layer, and each arrival tests for a loss to lava, then
 * for a win by water. Either result is only noted at first: a loss waits one second and a win runs
 * the star display, and both then go through DelayToValidate, which tells LevelFlow. Water counts
 * and isSuccess are static and shared by every goal, while lava arrivals and isFailed belong to
 * one goal.
 */
#include "puzzle/WaterTrigger.h"

#include "puzzle/LevelFlow.h"
#include "platform/input/input.h"
#include "platform/core/layers.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/core/run_state.h"
#include "services/SoundManager.h"

using namespace pf;

namespace {
constexpr int kLavaDropsToFail = 6;

int CountBodies(GameObject* root) {
  int n = 0;
  // Disabled bodies stay out of the total, so they do not raise the number of drops needed to win.
  for (Rigidbody2D* rb : root->GetComponentsInChildren<Rigidbody2D>())
    if (rb->enabled()) ++n;
  return n;
}
}  // namespace

int WaterTrigger::totalWaterDrops = 0;
int WaterTrigger::totalLavarDrops = 0;
int WaterTrigger::waterDropsFilled = 0;
bool WaterTrigger::isSuccess = false;

PF_REGISTER_COMPONENT(WaterTrigger) {
  t.Field("water", &WaterTrigger::water);
  t.Field("lava", &WaterTrigger::lava);
  t.Op("InitLevelWaterLevels", &WaterTrigger::InitLevelWaterLevels);
  t.Op("ShowStarsCollectedIG", &WaterTrigger::ShowStarsCollectedIG);
  t.Op("DelayToValidate", &WaterTrigger::DelayToValidate);
}
static RunStatic s1("WaterTrigger.totalWaterDrops", WaterTrigger::totalWaterDrops);
static RunStatic s2("WaterTrigger.totalLavarDrops", WaterTrigger::totalLavarDrops);
static RunStatic s3("WaterTrigger.waterDropsFilled", WaterTrigger::waterDropsFilled);
static RunStatic s4("WaterTrigger.isSuccess", WaterTrigger::isSuccess);

void WaterTrigger::Awake() { isSuccess = false; }

// isSuccess goes up as soon as enough water is in, while the goal tells the controller only after
// the star display, so both have to be asked.
bool WaterTrigger::LevelJudged() { return isSuccess || LevelState::verdict != LevelState::Verdict::None; }

void WaterTrigger::ClearCounts() {
  totalWaterDrops = 0;
  waterDropsFilled = 0;
}

// Counts the bodies present now, so it has to run after the blocks are filled; a total left at
// zero rules out that outcome, win or loss.
void WaterTrigger::InitLevelWaterLevels() {
  ClearCounts();
  if (GameObject* w = engine().Find("Water")) water = w;
  if (GameObject* l = engine().Find("Lava")) lava = l;
  if (GameObject* w = water.get()) totalWaterDrops = CountBodies(w);
  if (GameObject* l = lava.get()) totalLavarDrops = CountBodies(l);
}

void WaterTrigger::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* drop = other->gameObject();
  LevelFlow* gm = LevelFlow::Current();
  if (drop->layer() == layers::kWater) {
    ++waterDropsFilled;
    if (gm && gm->Effect(LevelEffect::WaterSplash)) splash = ParticleSystem::PlayAt(gm->Effect(LevelEffect::WaterSplash), drop->transform().position());
  }
  if (drop->layer() == layers::kLava) ++lavaDropsFilled;

  // A won level stays won: lava arriving during the star display no longer fails it.
  if (totalLavarDrops >= 1 && lavaDropsFilled >= kLavaDropsToFail && !isFailed && !isSuccess &&
      LevelState::verdict == LevelState::Verdict::None) {
    isFailed = true;
    Invoke("DelayToValidate", 1.0, [this] { DelayToValidate(); });
    if (gm) gm->MakeFishVerySad();
    return;
  }
  // Half of the water wins, unless the level was already lost some other way.
  if (totalWaterDrops >= 1 && static_cast<float>(waterDropsFilled) >= static_cast<float>(totalWaterDrops) * 0.5f &&
      !isSuccess && !isFailed && LevelState::verdict != LevelState::Verdict::Lost) {
    LevelState::gameActive = false;
    if (SoundManager* s = SoundManager::obj) s->PlaySource2Clip(0, 0);
    StartSequence(ShowStarsCollectedIG(), "ShowStarsCollectedIG");
    if (gm) gm->MakeFishHappy();
    isSuccess = true;
  }
}

Sequence WaterTrigger::ShowStarsCollectedIG() {
  co_await Wait(2.0);
  // The counts are read after the wait, so drops landing meanwhile can still add a star. Of 20
  // drops, 10 win the level; with 13 in by now the player gets 2 stars, with 14 gets 3.
  int stars = 1;
  float total = static_cast<float>(totalWaterDrops);
  float filled = static_cast<float>(waterDropsFilled);
  if (filled >= total * 0.4f) stars = 2;
  if (filled >= total * 0.7f) stars = 3;
  if (LevelFlow* gm = LevelFlow::Current()) gm->SetStarsCollected(stars);
  for (int i = 0; i < stars; ++i) {
    if (LevelFlow* gm = LevelFlow::Current()) gm->ShowStar(i);
    co_await Wait(0.5);
  }
  DelayToValidate();
}

void WaterTrigger::DelayToValidate() {
  // Both the failure path and the star display end here; only the first hands over.
  if (verdictHandedOver_) return;
  LevelFlow* gm = LevelFlow::Current();
  if (!gm) return;
  if (isFailed && !isSuccess) {
    // Set even when the level was judged some other way during the one-second wait, so this goal
    // does not try again.
    verdictHandedOver_ = true;
    if (LevelState::verdict == LevelState::Verdict::None) gm->LevelFail();
  } else if (isSuccess) {
    StartLevelComplete();
  }
}

void WaterTrigger::StartLevelComplete() {
  LevelFlow* gm = LevelFlow::Current();
  // The developer key can get here during the star display; the flag then keeps the display's end
  // from handing over again.
  if (!gm || verdictHandedOver_ || LevelState::verdict != LevelState::Verdict::None) return;
  verdictHandedOver_ = true;
  gm->StartLevelComplete();
}

void WaterTrigger::Update() {
  // Developer shortcut: finish the level at once.
  if (Input().GetKeyDown(Key::F)) StartLevelComplete();
}
