#pragma once
// puzzle: the pieces of a level (fish, pins, water, lava, gas, enemies, bombs, pipes) and
// LevelFlow, their way up to the level controller.
//
// What the puzzle pieces and pages ask of the level controller: the verdict calls, the
// fish's moods, the level's effects and its fish. The controller (flow/GameManager)
// implements it and installs itself at Awake, so the pieces below it never include it.
#include "game/LevelState.h"
#include "platform/core/engine.h"

class Fish;
class FishesHandler;

// The particle effects the controller's designer fields hold for the pieces.
enum class LevelEffect { Lava, LavaWaterContact, Blast, WaterSplash, StoneBroken };

class LevelFlow : public LevelState {
 public:
  // The controller in the scene, or null (menus, tests without one).
  static LevelFlow* Current();

  virtual void InitLevel() = 0;
  virtual void LevelFail() = 0;
  virtual void StartLevelComplete() = 0;  // runs the level-complete sequence on the controller
  virtual void StartShowLCUI() = 0;       // runs the level-complete pages' sequence
  virtual void MakeFishHappy() = 0;
  virtual void MakeFishVerySad() = 0;
  virtual void ResetPlayerToSavePoint() = 0;
  virtual void SetStarsCollected(int stars) = 0;  // the level's stars, for the end pages
  virtual void ShowStar(int i) = 0;               // lights star i of the in-game strip

  virtual pf::GameObject* Effect(LevelEffect e) const = 0;
  virtual Fish* CurrentFish() const = 0;
  virtual void SetCurrentFish(Fish* f) = 0;
  virtual FishesHandler* CurrentFishesHandler() const = 0;
  virtual pf::GameObject* CurrentLayout() const = 0;  // null before InitLevel or with no layouts
  virtual int LayoutCount() const = 0;
  virtual int HomeButtonsFromLevel() const = 0;

 protected:
  virtual ~LevelFlow() = default;
  static void Install(LevelFlow* flow);
  static void Uninstall(LevelFlow* flow);  // only if `flow` is the one installed
};
