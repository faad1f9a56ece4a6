#pragma once
// The level controller: switches on the layout of the stored level, starts play,
// receives the verdicts and runs the level-complete sequence, and drives the
// fish's moods and celebration.
#include <vector>

#include "platform/core/engine.h"

class UiHandler;
class HelpHandler;
class Fish;
class FishesHandler;
class Enemy;

enum class WaterType { type1 = 0, type2 = 1 };

class GameManager : public pf::Component {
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

  // The run's memory
  static GameManager* Instance;
  static bool gameActive;
  static bool isPause;
  static int Score;
  static int coinsCollected;
  static bool isBonusLevel;
  static int bossLevel;
  static bool isBossLevel;
  static int totalCompletes;
  static int chestToOpenLevels;
  static int completesCount;
  static int completesForChest;
  static int completesForUpgrade;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void InitLevel();
  pf::Sequence BeginGame();
  pf::Sequence LevelComplete();
  pf::Sequence ShowLCUI();
  pf::Sequence lcEffects();
  void LevelFail();
  void MakeFishHappy();
  void MakeFishSad();
  void MakeFishVerySad();
  void NextDirection1();
  void NextDirection2();
  void DisableLevels();
  void RemoveKeys();
  void DeactivateGame() { gameActive = false; }
  void ActivateGame() { gameActive = true; }
  void BonusLevelComplete();
  void Contiue() {}
  void ResetPlayerToSavePoint() {}

  // The level's verdict, as the hosts report it: the first one stands until the next InitLevel.
  enum class Verdict { None = 0, Won = 1, Lost = 2 };
  static Verdict verdict;
  static double verdictTime;  // game time at the verdict
  static void ReportVerdict(Verdict v);

  // The layout now played (null before InitLevel or with an empty list).
  pf::GameObject* CurrentLayout() const;

 private:
  pf::GameObject* FishObject() const;
};
