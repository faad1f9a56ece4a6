#pragma once
// The pages object of a scene: a page controller (pages by index, show page N
// after an optional delay, with the page's music and its report to the
// advertising director) and the in-game page controls.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "shell/InGamePages.h"

namespace pf { class Animator; class Text; class Button; class Image; }
class SoundManager;

class UpgradeHandler;

class UIHandlerBase : public pf::Component, public InGamePages {
 public:
  // Page controller
  std::vector<pf::Ref<pf::GameObject>> pages;
  int currentPageIndex = -1;
  int lastPageIndex = -1;
  int timesChecked = 0;
  static std::string GameSceneName;
  static UIHandlerBase* Instance;
  static int starsCollected;
  pf::Ref<SoundManager> _soundManager;
  pf::Ref<pf::GameObject> LoadingDelayObj;
  pf::Ref<pf::GameObject> SettingsMenuObj;
  pf::Ref<pf::Button> testVideoButton;

  // Level end screens (the flows are UiHandler's)
  std::vector<pf::Ref<pf::Text>> textfields;
  pf::Ref<pf::Text> fishUnlockInfo;  // the new-fish pop-up's line: what the new fish costs
  // Page 6 is also the store view (fish progress): its title and which of its closes shows.
  pf::Ref<pf::Text> fishUnlockTitle;
  pf::Ref<pf::GameObject> fishUnlockLaterBtn, storeBackBtn;
  std::vector<pf::Ref<pf::Animator>> starAnimators;
  pf::Ref<pf::GameObject> lvlSkippedInfo, skipLevel;
  pf::Ref<pf::GameObject> coinRef, creationPoint, destinatioPoint, coinRefLf, destinatioPointLf;
  pf::Ref<pf::Image> failtimer, failTimer2;
  pf::Ref<pf::Text> timerTxt;
  pf::Ref<pf::Button> continueBtn;
  pf::Ref<pf::GameObject> tapbtn, resumeBtn;
  std::vector<pf::Ref<pf::GameObject>> TryAgainTypes;
  float timerVal = 5;
  bool startTimer = false;
  int totalFails = 0;
  static int totalRetrys;

  // Progress meters
  pf::Ref<pf::GameObject> bossSet1, bossSet2;
  std::vector<pf::Ref<pf::GameObject>> bossProgressDots, bossProgressDots2;
  pf::Ref<pf::Image> bossProgressBar, bossEffectImg, fishProgressBar;
  pf::Ref<pf::Text> fishProgressTxt;
  float levelsTarget = 5;
  std::vector<pf::Ref<pf::GameObject>> keys;  // key slots of the in-game page
  pf::Ref<pf::GameObject> keyRef;
  pf::Ref<pf::GameObject> keyOrgPoint;
  static bool showFishUnlockOnLc;

  // In-game page controls
  std::vector<pf::Ref<pf::GameObject>> stars;
  pf::Ref<pf::Animator> fadeAnimator;
  pf::Ref<pf::GameObject> bossIntro;
  bool showBossIntro = false;
  pf::Ref<pf::GameObject> FishBtn;
  pf::Ref<pf::GameObject> sounOn, soundOff;
  pf::Ref<pf::GameObject> normalTimer;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

  // Hides what is showing; requesting 4 (pause) also ends the in-game check.
  void ShowPage(int index) override;
  void ReturnToPage(int index) override;
  void ShowPage(int index, float delay);
  pf::Sequence ShowPageFun(int index, float _delay);
  pf::GameObject* ShownPage() const override;
  pf::GameObject* LoadingCover() const override { return LoadingDelayObj.get(); }
  void LFRunactionCall();
  void LCRunactionCall();
  void CheckIngameUiActive();
  // Repeats CheckIngameUiActive every second after `delay` (the fish selection's close starts it).
  void StartCheckIngameUiActive(float delay = 2);
  void CancelCheckIngameUIActive();
  void CheckBack() {}

  void ShowStar(int i);
  void HideStars();
  void FadeInGame();
  void FadeOutGame();
  void ShowFishBtn(bool _action);
  void HideBossIntro();
  void CheckSoundBtn();
  void SoundOn();
  void SoundOff();
  void ShowMenu();
  void OpenLink(std::string _appId);
  void FLikeClick();
  void ShowScoreIngame(std::string str);
  void StartGame() {}

  // Progress meters and the fish selection (run by the level-complete page and the controller)
  pf::Sequence ShowBossLevelProgress();
  pf::Sequence CalcFishProgress();
  void ShowStoredKeys();
  pf::Sequence CollectAKey(int indx);
  void ShowFishUnlock(bool _action);
  static std::string NewFishLine(const UpgradeHandler* shop, int fish);  // the new-fish pop-up's line for that fish
  // The store view's lines: the newest fish in the shop and how far the next one is.
  static std::string FishProgressLine(const UpgradeHandler* shop, int fish, int completes, float target);
  void ShowFishSelection();
  void ShowFishSelectionFromFishUnlock();
  void CloseFishSelection() override;
  virtual void PauseGame();
  virtual void ResumeGame();
  // REWIND: the level goes back to just before its last pull (the host replays it). Taken in
  // play with nothing over the in-game page, and on the fail page; anywhere else it does nothing.
  void RewindLevel();
  bool CanRewind() const;
  // HINT (ui/PlanHints): in play only, with nothing over the in-game page.
  bool CanHint() const;
  // WATCH REPLAY: on the level-complete page, the player's own solve plays back at normal
  // speed, then the page is as it was.
  void WatchReplay();

  bool OnlyPageShowing(int index) const;
  // The store page of an application, with the id made safe for a query.
  static std::string StoreLink(const std::string& appId);
  // True when the active scene is the level scene (its name contains GameSceneName).
  static bool InLevelScene();

 protected:
  // Page 6 as the store view (true) or as the new-fish pop-up.
  void SetFishUnlockMode(bool store);
  const UpgradeHandler* FishShop() const;
  bool storeView_ = false;

 private:
  bool returning_ = false;  // the next ShowPageFun is a way back: no arrival reports
};
