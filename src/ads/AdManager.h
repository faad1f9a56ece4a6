#pragma once
// ads: the action director and the advert controllers, the downloaded configuration and its
// reader, the more-games tile, the menu advert and the reward pop-up motion.
//
// The action director: runs the start-up sequence (loading panel, countdowns,
// the first real scene, the app-open advert), hears every page report and
// opens pop-ups by the configuration record, holds the rate and fish-offer
// callbacks, performs the share/social/store links, shows toasts and holds the
// reward amounts. Every page report ends with the banner shown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/net/web_image.h"

class Ad_Configs;
namespace pf {
class Image;
class Text;
class AsyncLoad;
}  // namespace pf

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

  // The configuration record (the designers' asset; overwritten in memory by the document).
  pf::Ref<Ad_Configs> M_Ad_Configs;

  // Start-up loading panel
  pf::Ref<pf::GameObject> Loading;
  pf::Ref<pf::Text> LoadingTxt;
  pf::Ref<pf::Image> LoadingBar;
  std::string MenuAdTexture;               // the menu advert picture (asset path); empty: no menu advert
  std::vector<pf::PicturePtr> MgImgList;   // more-games pictures, filled by the document reader

  int SessionCount = 0;
  int PageNavigateCount = 0;
  bool IsMenuLoaded = false;
  bool IsMenuAdShown = false;
  bool IsForceHideBannerAd = false;
  bool IsShowBannerAd = false;
  int AdIndexAtRAdsList = 0, AdIndexAtVideoRAdsList = 0, AdIndexAtBannerAdsList = 0;
  RatePopupCallback RateSuccessEvent;
  UpgradeUnlockCallback UpgradeSuccessEvent;
  bool RequestRwdFirstTime = false;
  float DummyLoadingvalue = 0;
  float DummyLoadingPercentage = 0;
  float FinalLoadingPercentage = 0;
  std::shared_ptr<pf::AsyncLoad> asyncOperation;
  bool IsLaunchAdChecked = false;

  // Development aid (--quick-start): scales the start-up waits; 1 in the shipped game.
  static float startupWaitScale;

  // Pages that open from here register how to open them; each returns whether it opened.
  // Unset: the pop-up counts as not shown (its callback, if any, still runs).
  static std::function<bool()> RatePageOpener;        // the rate page calls RatePopupCheckDone when it closes
  static std::function<bool()> SharePageOpener;
  static std::function<bool(bool show)> SocialPanelOpener;
  static std::function<void(const std::string&)> ToastShower;
  // True while a toast strip is in the scene on screen (installed by the strip).
  static std::function<bool()> ToastStripReady;
  static std::function<bool()> GiftBoxOpener;          // gift box pop-up
  static std::function<bool()> WatchToUnlockOpener;    // watch-to-unlock fish offer
  // Watch-video fish offer of the next-level button: true when it agrees to open for the
  // level-complete reason; it calls UpgradeUnlockPopupCheckDone when it closes.
  static std::function<bool(int LvlNo)> WatchVideoUpgradeOpener;
  static std::function<bool()> MenuAdOpener;           // menu advert page
  static std::function<bool()> NativeShareOpener;      // the share handler of the scene on screen
  static std::function<bool(int coins, RewardDescType type)> CoinsAddedOpener;  // coins-added pop-up
  // The daily check: the clock service looks at the time since the last daily gift and
  // opens the daily reward page when a day has passed.
  static std::function<void()> DailyRewardCheck;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  Ad_Configs& Config();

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
  void CheckAndDisplayLCpopUp(int LvlNo);
  void CheckAndDisplayLFpopUp(int LvlNo);
  void CheckNDisplayReopenPopups();
  bool isWifi_OR_Data_Availble() const;

  void SetDefaultValues();
  void SetInitialAdIndex();
  void SetBannerAdIndex();
  void RequestRewardVideo();

  // Whether a full-screen advert may show now: not before the configured first level and
  // not sooner than AdDelay seconds after the last one. The ad controller asks before
  // showing an interstitial and reports each one shown.
  bool InterstitialAllowed() const;
  void InterstitialShown();

  void FacebookShare(int rewardCoins);
  // The store link to the system's share sheet, without a share handler in the scene.
  static void ShareStoreLink();
  static std::string ShareText(const std::string& url);
  static void ShareToast();  // the desktop's share sheet is the clipboard: says where the link went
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
  // Starts a start-up countdown and makes it the held one, leaving any running countdown be.
  void StartHeldCountdown(float waitTime);
  pf::Sequence OpenMenuScene(float waitTime, bool IsFromXml);
  pf::Sequence LoadScene();
  // The configuration document has been read or has failed (or there is no server): the
  // first scene loads now instead of after the countdowns, which stay as the latest bound.
  void ConfigurationSettled();
  void LoadSceneCall();
  pf::Sequence AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);
  void ShowLeaderBoards() {}
  void ShowAchievements() {}
  void SubmitScore(int) {}
  void EnableParticlesCamera() {}
  void DisableParticlesCamera() {}

  int lastPageReported = -1;  // for tests and the state dump
  std::string lastToast;
  // Frames the toast strip has been on screen with no overlay over it.
  int quietFrames_ = 0;
  static constexpr int kQuietFramesBeforeNotice = 60;
  std::string firstSceneName;  // the scene the start-up load asked for

  // The maker's addresses opened by the link actions.
  static const char* const kYoutubeLink;
  static const char* const kTwitterLink;
  static const char* const kFacebookLink;
  static const char* const kInstagramLink;
  static const char* const kDeveloperLink;
  static const char* const kPrivacyLink;
  static std::string StoreLink();  // the game's own store page

 private:
  void Social(const char* url, const char* usedKey, int rewardCoins);
  uint64_t OpenMenuRoutine = 0;
  bool loadAtOnce_ = false;  // the settled configuration skips the load wait
  double startedAt_ = 0;     // game time the start-up sequence began
  pf::Ref<Ad_Configs> ownRecord_;
};
