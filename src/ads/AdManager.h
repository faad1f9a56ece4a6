#pragma once
// The action director: hears every page report, opens pop-ups by the
// configuration, performs the share/social/store links, shows toasts and holds
// the reward amounts. Every page report ends with the banner shown.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

class AdManager : public pf::Component {
 public:
  enum class PageType { Menu = 0, LvlSelection, Upgrade, InGame, LCPage, LFPage, Pause, Settings, Store, Loading };
  enum class Actiontype { Launch_Ad = 0, Menu_Play, LvlSelection_Play, Upgrade_Play, Lvl_Win, Lvl_Fail, Pause_Home, Pause_Click, LC_Next };
  enum class RewardType { WelcomeGift = 0, Coins, DoubleCoins, Resume, WatchVideoAgain, Gift };
  enum class RewardDescType { WelcomeGift = 0, WatchVideo, Sharing, Rating, Notification, Gift, Other };
  using RatePopupCallback = std::function<void()>;
  using UpgradeUnlockCallback = std::function<void()>;

  static AdManager* instance;

  // Amounts and delays read by other screens
  int WelcomeGiftReward = 0;
  int RewardToWatchAnotherVideo = 0;
  int OfflineBonus_Hour = 200;
  int DailyBonus = 1000;
  float menuAdDelay = 1.0f;
  float PopUpDelayTime = 1.0f;
  pf::Ref<pf::GameObject> Upgrades_N_Camera;

  // Pacing lists (the configuration record takes these over when it exists)
  std::vector<int> RatingPopInLevels;
  std::vector<int> SharingPopInLevels;

  // Start-up loading panel
  pf::Ref<pf::GameObject> Loading;
  bool IsMenuLoaded = false;
  int PageNavigateCount = 0;
  bool RequestRwdFirstTime = false;

  RatePopupCallback RateSuccessEvent;
  UpgradeUnlockCallback UpgradeSuccessEvent;

  // Pages that open from here register how to open them (the rate page calls
  // RatePopupCheckDone when it closes). Unset: the pop-up counts as not shown.
  static std::function<bool()> RatePageOpener;
  static std::function<bool()> SharePageOpener;
  static std::function<bool(bool show)> SocialPanelOpener;
  static std::function<void(const std::string&)> ToastShower;

  void Awake() override;
  void OnDestroy() override;

  void RunActions(PageType CurrentPage, int LvlNo, int score);
  void RunActions(Actiontype CurrentAction, int LvlNo, int score);
  void ShowAd();
  void ShowToast(std::string msg);
  // Calls back exactly once; at once when no rate pop-up is due for the level.
  void ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback);
  bool CheckAndDisplayRatePopUp(int LvlNo);
  void RatePopupCheckDone();
  // Calls back exactly once; at once when the fish offer does not open.
  void CheckUpgradeUnlockPopup(int LvlNo, UpgradeUnlockCallback SuccessCallback);
  void UpgradeUnlockPopupCheckDone();
  bool CheckAndDisplayRateNSharePopUp(int LvlNo);
  // Menu and level-start reports: the seven-day page when the daily stamp is 24 hours old,
  // otherwise the offline earnings after at least an hour.
  void CheckNDisplayReopenPopups();
  bool isWifi_OR_Data_Availble() const;

  void FacebookShare(int rewardCoins);
  void YoutubeSubscribe(int rewardCoins);
  void TwitterFollow(int rewardCoins);
  void FBLike(int rewardCoins);
  void InstagramFollow(int rewardCoins);
  void ShowRatePopUp();
  void ShowSharePopUp();
  void ShowMoreGames();
  void PrivayPolicyClick();
  void ShowSocialBtns();
  void HideSocialBtns();
  void LoadFirstScene();
  pf::Sequence OpenMenuScene(float waitTime, bool IsFromXml);
  pf::Sequence LoadScene();
  pf::Sequence AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);
  void RequestRewardVideo();
  void ShowLeaderBoards() {}
  void ShowAchievements() {}
  void SubmitScore(int) {}
  void EnableParticlesCamera() {}
  void DisableParticlesCamera() {}

  int lastPageReported = -1;  // for tests and the state dump
  std::string lastToast;

  // The maker's addresses opened by the link actions.
  static const char* const kShareLink;
  static const char* const kYoutubeLink;
  static const char* const kTwitterLink;
  static const char* const kFacebookLink;
  static const char* const kInstagramLink;
  static const char* const kDeveloperLink;
  static const char* const kPrivacyLink;

 private:
  void Social(const char* url, const char* usedKey, int rewardCoins);
  uint64_t openMenuRoutine_ = 0;
};
