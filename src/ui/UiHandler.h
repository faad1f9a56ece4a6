#pragma once
// ui: the level scene's pages (page handler, end screens, help, level selection).
//
// The pages object of the level scene: the level texts, scores and keys, pause
// with the time scale, the help panel and the store page on top of the shared
// page controller.
#include "ui/UIHandlerBase.h"

class UiHandler : public UIHandlerBase {
 public:
  pf::Ref<pf::Text> levelTxt;
  pf::Ref<pf::Text> lcLevelNumTxt;
  pf::Ref<pf::GameObject> LCMenuObj, bossLvlBtn, NextLvlBtn, chestBtn;
  std::vector<int> bonusTriggerLevels{10, 15};
  int pageBeforeStore = -1;
  pf::Ref<pf::GameObject> helpPanel;
  pf::Ref<pf::GameObject> comingSoonPopup;
  // The bonus level's page: a base pay and so much per second the countdown had left.
  int bonusCoins = 100;
  int bonusCoinsPerSecond = 10;
  pf::Ref<pf::Text> bonusTimeTxt, bonusCoinsTxt;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Level complete
  pf::Sequence ShowScores();
  pf::Sequence ShowStars();
  void CollectCoinAnimation();
  pf::Sequence AddCoins();
  void OnUpdateVal(float v);
  void OnUpdateCash(float v);
  void OnFlipUpdate(float v);
  void PauseGame() override;
  void ResumeGame() override;
  void HideHelp();
  void OpenStore(int pageIndex) override;
  void ReturnToPage(int index) override;
  void CloseStore();
  // Page 5 of a won bonus level: shows and pays what the seconds left earned.
  void ShowBonusPay(int secondsLeft);
  int BonusPay(int secondsLeft) const;
  // From the store view the fish page goes back to it, not into play.
  void CloseFishSelection() override;

  // Leaving a finished level
  void NextLevel();
  void OnNextFun();
  void NextClickFunction();
  void OnlyRetry();
  void HomeBtnClick();
  void SkipLevel();
  pf::Sequence OnSkip();
  void SkipLevelOld();
  void WatchToAddCoinsLF(bool isLf);
  void AddCoinsFromVideoLF();
  void AddCoinsFromVideoLC();
  pf::Sequence AddCoinsLF();
  void Retry();
  void GoMenu();
  void ResetGame();

  // Level fail and the continue flow
  void VideoContinue();
  void ShowFail(std::string str);
  void Fail();
  void ContinueGame();
  pf::Sequence ShowRetryPage(int val);
  void ShowFailScores();
  void ShowFailRows();  // the fail page's rows for a plain loss
  void OnUpdateVal2(float v);
  void OnUpdateCash2(float v);
  void OnFlipUpdate2(float v);
  void ExitGame();
  void cancelTimer();

  // Level-complete pay: score x 1.5 rounded to the nearest integer, halves to the even one.
  static int CoinsForScore(int score);

  // The bonus flag lasts one level: every way out of a level ends it except the step into a bonus.
  static void EndBonusLevel();

  // The level-complete page's chest button waits for the page's own coins: a chest page opened
  // earlier would hide where they land.
  void OfferChestAfterPayout();

 private:
  // Progress stored by next and skip: the level after the one just played.
  void StoreNextLevel();
  void VideoCoinFlight(bool failPage);
  void Credit(int coins, bool toast);
  pf::Sequence CreditLater(float wait, int coins, bool toast);
  int pendingCoins_ = 0;  // announced credits still waiting for their moment
  bool chestDue_ = false;  // the chest button comes on once the page's coins are paid
  void ShowChestBtnIfDue();
  int shownMoves_ = -1;
  void ShowMoves();
};
