#pragma once
// The pages object of the level scene: the level texts, scores and keys, pause
// with the time scale, the help panel and the store page on top of the shared
// page controller.
#include "ui/UIHandlerBase.h"

class UiHandler : public UIHandlerBase {
 public:
  pf::Ref<pf::Text> levelTxt;
  pf::Ref<pf::Text> lcLevelNumTxt;
  pf::Ref<pf::Text> scoreTxt;
  pf::Ref<pf::GameObject> LCMenuObj, bossLvlBtn, NextLvlBtn, chestBtn;
  std::vector<pf::Ref<pf::GameObject>> keys;  // key icons of the top bar, one per slot
  std::vector<int> bonusTriggerLevels{10, 15};
  int pageBeforeStore = -1;
  pf::Ref<pf::GameObject> helpPanel;
  pf::Ref<pf::GameObject> comingSoonPopup;

  void Awake() override;
  void ShowStoredKeys();
  pf::Sequence CollectAKey(int indx);
  pf::Sequence ShowScores();
  void PauseGame() override;
  void ResumeGame() override;
  void HideHelp();
  void OpenStore(int pageIndex);
  void CloseStore();

  // Leaving a finished level: next (through the fish-offer check) and retry.
  void NextLevel();
  void OnNextFun();
  void NextClickFunction();
  void OnlyRetry();
};
