#pragma once
// flow: the level controller and what leads into a level (the loading screen, the developer
// scene that sets the level).
//
// The level controller: switches on the layout of the stored level, starts play,
// receives the verdicts and runs the level-complete sequence, and drives the
// fish's moods and celebration.
#include <vector>

#include "platform/core/engine.h"
#include "puzzle/LevelFlow.h"

class UiHandler;
class HelpHandler;
class Fish;
class FishesHandler;
class Enemy;

enum class WaterType { type1 = 0, type2 = 1 };

class GameManager : public pf::Component, public LevelFlow {
 public:
  // Designer fields
  std::vector<pf::Ref<pf::GameObject>> levelsList;
  std::vector<pf::Ref<pf::GameObject>> bLevelsList;
  pf::Ref<UiHandler> _uiHandler;
  pf::Ref<HelpHandler> _helpHandler;
  pf::Ref<pf::GameObject> lavaEffect, lavaWaterContactEffect, blastEffect, waterSplashEffect, stoneBrokenEffect;
  int ShowHomeBtnsFromLevel = 5;
  pf::Ref<Fish> fish;
  pf::Ref<FishesHandler> currentFHandler;
  pf::Ref<Enemy> enemy;
  int IsSameLevelPlaying = 0;
  int type = 2;
  float distanceToMove = 3.0f;
  WaterType _waterType = WaterType::type1;

  // The run's memory (the level's state is LevelState's, reached as GameManager:: too)
  static GameManager* Instance;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void InitLevel() override;
  pf::Sequence BeginGame();
  pf::Sequence LevelComplete();
  pf::Sequence ShowLCUI();
  pf::Sequence lcEffects();
  // A won bonus level ends on its own page (what the countdown paid, and on), not the level-complete one.
  pf::Sequence ShowBonusUI();
  void LevelFail() override;
  void MakeFishHappy() override;
  void MakeFishSad();
  void MakeFishVerySad() override;
  void NextDirection1();
  void NextDirection2();
  void DisableLevels();
  void RemoveKeys();
  void DeactivateGame() { gameActive = false; }
  void ActivateGame() { gameActive = true; }
  void BonusLevelComplete();
  void Contiue() {}
  void ResetPlayerToSavePoint() override {}

  // LevelFlow, for the pieces and pages below the controller.
  void StartLevelComplete() override;
  void StartShowLCUI() override;
  pf::GameObject* Effect(LevelEffect e) const override;
  Fish* CurrentFish() const override;
  void SetCurrentFish(Fish* f) override;
  FishesHandler* CurrentFishesHandler() const override;
  pf::GameObject* CurrentLayout() const override;
  int LayoutCount() const override { return static_cast<int>(levelsList.size()); }
  int HomeButtonsFromLevel() const override { return ShowHomeBtnsFromLevel; }
  void SetStarsCollected(int stars) override;
  void ShowStar(int i) override;

 private:
  pf::GameObject* FishObject() const;
};
