#pragma once
// The goal container around the fish: counts the water and lava drops that
// arrive and alone decides that a water level is won (or lost to lava).
#include "platform/core/engine.h"

namespace pf { class ParticleSystem; class Collider2D; }

class WaterTrigger : public pf::Component {
 public:
  // Designer fields (replaced at count time by the scene objects "Water" / "Lava")
  pf::Ref<pf::GameObject> water;
  pf::Ref<pf::GameObject> lava;

  // The level's counts; static so the controller can clear them without a goal.
  static int totalWaterDrops;
  static int totalLavarDrops;
  static int waterDropsFilled;
  static bool isSuccess;

  int lavaDropsFilled = 0;
  bool isFailed = false;
  pf::Ref<pf::ParticleSystem> splash;  // the splash most recently made

  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(pf::Collider2D* other) override;

  void InitLevelWaterLevels();
  static void ClearCounts();
  pf::Sequence ShowStarsCollectedIG();
  void DelayToValidate();

  // True once this level has a verdict: won by a goal, or judged by the controller.
  // Later hazards, gas and bosses must not turn it around.
  static bool LevelJudged();

 private:
  void StartLevelComplete();
  bool verdictHandedOver_ = false;  // the controller hears from this goal at most once
};
