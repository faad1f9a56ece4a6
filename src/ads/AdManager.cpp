/*
 * Takes the game from the loading panel to its first playable scene, then answers page and action
 * reports with pop-ups and adverts. Pages are opened through static hooks that may be empty, so
 * each call tests its hook first. Level lists, advert delays and network codes come from the
 * record that Config returns. Start-up is a chain of sequences: a countdown, a further wait and an
 * asynchronous load, which Update watches so it can hide the panel and report the launch.
 * IsMenuLoaded is set when that chain is committed to loading, not when the scene has arrived, and
 * it keeps the load from starting twice.
 */
#include "ads/AdManager.h"
#include "services/PopUpArbiter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "ads/AdController.h"
#include "ads/Ad_Configs.h"
#include "ads/GoogleAdMobController_Single.h"
#include "ads/RewardPopUpMotion.h"
#include "game/GameEnums.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/os/share.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

AdManager* AdManager::instance = nullptr;
static RunStatic r1(AdManager::instance);
float AdManager::startupWaitScale = 1.0f;  // a host setting, not run state
std::function<bool()> AdManager::RatePageOpener;
static RunStatic r2(AdManager::RatePageOpener);
std::function<bool()> AdManager::SharePageOpener;
static RunStatic r3(AdManager::SharePageOpener);
std::function<bool(bool)> AdManager::SocialPanelOpener;
static RunStatic r4(AdManager::SocialPanelOpener);
std::function<void(const std::string&)> AdManager::ToastShower;
static RunStatic r5(AdManager::ToastShower);
std::function<bool()> AdManager::ToastStripReady;
static RunStatic r5b(AdManager::ToastStripReady);
std::function<bool()> AdManager::GiftBoxOpener;
static RunStatic r6(AdManager::GiftBoxOpener);
std::function<bool()> AdManager::WatchToUnlockOpener;
static RunStatic r7(AdManager::WatchToUnlockOpener);
std::function<bool(int)> AdManager::WatchVideoUpgradeOpener;
static RunStatic r8(AdManager::WatchVideoUpgradeOpener);
std::function<bool()> AdManager::MenuAdOpener;
static RunStatic r9(AdManager::MenuAdOpener);
std::function<bool()> AdManager::NativeShareOpener;
static RunStatic r16(AdManager::NativeShareOpener);
std::function<bool(int, AdManager::RewardDescType)> AdManager::CoinsAddedOpener;
static RunStatic r17(AdManager::CoinsAddedOpener);
std::function<void()> AdManager::DailyRewardCheck;
static RunStatic r10(AdManager::DailyRewardCheck);

const char* const AdManager::kYoutubeLink = "https://www.youtube.com/@pinfishgame";
const char* const AdManager::kTwitterLink = "https://twitter.com/pinfishgame";
const char* const AdManager::kFacebookLink = "https://www.facebook.com/pinfishgame";
const char* const AdManager::kInstagramLink = "https://www.instagram.com/pinfishgame";
const char* const AdManager::kDeveloperLink = "https://play.google.com/store/apps/developer?id=Pinfish+Games";
const char* const AdManager::kPrivacyLink = "https://pinfish.games/privacy";

namespace {
constexpr const char* kStartupScene = "Startup";
constexpr float kFirstCountdown = 7.0f;   // seconds before the first scene starts loading...
constexpr float kLoadWait = 10.0f;        // ...plus this wait once a countdown has ended
// On a quick start the loading panel is seen, not flashed, and the first run's switch to full
// screen (a second after the start) happens under it.
constexpr float kLeastPanelTime = 1.2f;
}  // namespace

PF_REGISTER_COMPONENT(AdManager) {
  t.Field("WelcomeGiftReward", &AdManager::WelcomeGiftReward);
  t.Field("RewardToWatchAnotherVideo", &AdManager::RewardToWatchAnotherVideo);
  t.Field("OfflineBonus_Hour", &AdManager::OfflineBonus_Hour);
  t.Field("DailyBonus", &AdManager::DailyBonus);
  t.Field("menuAdDelay", &AdManager::menuAdDelay);
  t.Field("PopUpDelayTime", &AdManager::PopUpDelayTime);
  t.Field("Upgrades_N_Camera", &AdManager::Upgrades_N_Camera);
  t.Field("M_Ad_Configs", &AdManager::M_Ad_Configs);
  t.Field("Loading", &AdManager::Loading);
  t.Field("LoadingTxt", &AdManager::LoadingTxt);
  t.Field("LoadingBar", &AdManager::LoadingBar);
  t.Field("MenuAdTexture", &AdManager::MenuAdTexture);
  t.Op("ShowAd", &AdManager::ShowAd);
  t.Op("ShowToast", &AdManager::ShowToast);
  t.Op("FacebookShare", &AdManager::FacebookShare);
  t.Op("YoutubeSubscribe", &AdManager::YoutubeSubscribe);
  t.Op("TwitterFollow", &AdManager::TwitterFollow);
  t.Op("FBLike", &AdManager::FBLike);
  t.Op("InstagramFollow", &AdManager::InstagramFollow);
  t.Op("ShowRatePopUp", &AdManager::ShowRatePopUp);
  t.Op("ShowSharePopUp", &AdManager::ShowSharePopUp);
  t.Op("ShowMoreGames", &AdManager::ShowMoreGames);
  t.Op("PrivayPolicyClick", &AdManager::PrivayPolicyClick);
  t.Op("ShowSocialBtns", &AdManager::ShowSocialBtns);
  t.Op("HideSocialBtns", &AdManager::HideSocialBtns);
  t.Op("LoadFirstScene", &AdManager::LoadFirstScene);
  t.Op("RatePopupCheckDone", &AdManager::RatePopupCheckDone);
  t.Op("UpgradeUnlockPopupCheckDone", &AdManager::UpgradeUnlockPopupCheckDone);
  t.Op("ShowLeaderBoards", &AdManager::ShowLeaderBoards);
  t.Op("ShowAchievements", &AdManager::ShowAchievements);
  t.Op("SubmitScore", &AdManager::SubmitScore);
  t.Op("EnableParticlesCamera", &AdManager::EnableParticlesCamera);
  t.Op("DisableParticlesCamera", &AdManager::DisableParticlesCamera);
}
static StaticRegistration s1("AdManager.lastPageReported",
                             [] { return Var(AdManager::instance ? AdManager::instance->lastPageReported : -1); });
static StaticRegistration s2("AdManager.IsMenuLoaded",
                             [] { return Var(AdManager::instance && AdManager::instance->IsMenuLoaded); });
static StaticRegistration s3("AdManager.SessionCount",
                             [] { return Var(AdManager::instance ? AdManager::instance->SessionCount : 0); });
static StaticRegistration s4("AdManager.firstSceneName", [] {
  return Var(AdManager::instance ? AdManager::instance->firstSceneName : std::string());
});

static bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

std::string AdManager::StoreLink() { return "https://play.google.com/store/apps/details?id=" + OS::Get().PackageId(); }

// Looks for the wired record first, then for the one made earlier, and creates one only when both
// are gone. Callers can therefore use the reference without a test, and the error is logged on
// creation, not on each call.
Ad_Configs& AdManager::Config() {
  if (Ad_Configs* c = M_Ad_Configs.get()) return *c;
  if (Ad_Configs* c = ownRecord_.get()) return *c;
  // No record wired in: work on a fresh one rather than fail every page report.
  LogError("AdManager has no configuration record; using a fresh one");
  GameObject* o = engine().CreateObject("Ad_Configs", gameObject());
  ownRecord_ = o->AddComponent<Ad_Configs>();
  return *ownRecord_.get();
}

void AdManager::Awake() {
  // A duplicate leaves before it touches the configuration, whose delays and network lists are
  // reset below.
  if (instance && instance != this) {
    Destroy(gameObject());  // one director for the whole run
    return;
  }
  Ad_Configs& cfg = Config();
  if (!Settings().HasKey("Version")) cfg.CurrentVersion = "0";
  instance = this;
  engine().DontDestroyOnLoad(gameObject());
  // The record may sit on another object than this one, so it has to be kept across scene loads
  // separately.
  if (Ad_Configs* c = M_Ad_Configs.get()) engine().DontDestroyOnLoad(c->gameObject());
  // Dating the last advert one full delay back lets the first one pass the pacing test. With a
  // delay of 30, the value is -30, and at time 0 the difference is already 30.
  cfg.LastAdShownTime = -static_cast<float>(cfg.AdDelay);
  IsMenuLoaded = false;
  IsMenuAdShown = false;
  // Until the document names the networks, only the one the game ships with is asked.
  cfg.RotationAdsList = {1};
  cfg.RotationVideoAdsList = {1};
  if (GameObject* cam = Upgrades_N_Camera.get()) cam->SetActive(false);
}

void AdManager::OnDestroy() {
  // A destroyed duplicate must not clear the pointer to the manager that stays.
  if (instance == this) instance = nullptr;
}

void AdManager::Start() {
  // The start-up work belongs to the surviving manager in the start-up scene; elsewhere no
  // countdown starts and no session is counted.
  if (instance != this || engine().ActiveSceneName() != kStartupScene) return;
  OS::Get().SetKeepAwake(true);
  startedAt_ = Time().time;
  // The made-up progress halts at a random point from 30 to 70 percent; the real load progress is
  // shown only once it is beyond that point.
  DummyLoadingvalue = GameRandom().Range(0.3f, 0.7f);
  DummyLoadingPercentage = 0;
  FinalLoadingPercentage = 0;
  if (GameObject* l = Loading.get()) l->SetActive(true);
  LoadFirstScene();
  // Holds the number of earlier sessions: the first run reads 0 here and stores 1 below.
  SessionCount = Settings().GetInt("SessionCount", 0);
  // A first start needs both no earlier session and no level progress, so a store with levels
  // completed but no session count does not qualify.
  if (SessionCount == 0 && Settings().GetInt(GameEnums::levelsCompleted, 1) <= 1) PopUpArbiter::FirstStart();
  Settings().SetInt("SessionCount", SessionCount + 1);
}

// The percentage is cut, not rounded: 0.999 shows as 99%. The text and the bar are each optional.
static void ShowProgress(AdManager& a, float fraction) {
  if (Text* t = a.LoadingTxt.get()) t->text = "Loading " + std::to_string(static_cast<int>(fraction * 100)) + "%";
  if (Image* b = a.LoadingBar.get()) b->fillAmount = fraction;
}

void AdManager::Update() {
  PopUpArbiter::Tick();
  // Creeps by 0.001 a frame, so a halt at 0.5 is reached after about 500 frames. The creep ends
  // early when the real progress has reached the halt point, which keeps the two from overwriting
  // each other.
  if (FinalLoadingPercentage < DummyLoadingvalue && DummyLoadingPercentage < DummyLoadingvalue) {
    DummyLoadingPercentage = std::min(DummyLoadingvalue, DummyLoadingPercentage + 0.001f);
    ShowProgress(*this, DummyLoadingPercentage);
  }
  // The first scene after the start-up scene has come: the loading panel has done its work.
  if (!IsLaunchAdChecked && IsMenuLoaded && asyncOperation && asyncOperation->isDone) {
    if (GameObject* l = Loading.get()) l->SetActive(false);
    // Set before the launch is reported, so the finished load is acted on once although
    // asyncOperation stays done on later frames.
    IsLaunchAdChecked = true;
    // The launch is the first action: it starts the reward request cycle, and the launch
    // advert shows when the configuration has it on.
    RunActions(Actiontype::Launch_Ad, Settings().GetInt(GameEnums::levelsCompleted, 1), 0);
  }
  // Progress that cannot be saved right now is told once, on a toast strip that has had a
  // second on screen with nothing over it (the start's advert opens a few frames in).
  const bool clear = ToastStripReady && ToastStripReady() && !PopUpArbiter::Busy();
  // A single frame that is not clear puts the count back to zero, so the quiet frames have to be
  // consecutive.
  quietFrames_ = clear ? quietFrames_ + 1 : 0;
  if (quietFrames_ >= kQuietFramesBeforeNotice) {
    std::string notice = Settings().TakeSaveNotice();
    if (!notice.empty()) ShowToast(notice);
  }
}

bool AdManager::isWifi_OR_Data_Availble() const { return OS::Get().IsReachable(); }

// ---- Page and action reports ----

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
  // Kept for the state dump, where -1 stands for no manager.
  lastPageReported = static_cast<int>(CurrentPage);
  LogInfo("page report " + std::to_string(lastPageReported) + " level " + std::to_string(LvlNo) + " score " +
          std::to_string(score));
  Ad_Configs& cfg = Config();
  // Worked out before the pop-ups and before the banner call that ends this method, so the flag
  // already fits the new page by then.
  IsShowBannerAd = cfg.BannerActive(CurrentPage);
  switch (CurrentPage) {
    case PageType::Menu:
      PopUpArbiter::LevelStarted();  // the menu is no level end: what waits for one keeps waiting
      // The opener comes last in the condition because calling it opens the page. The shown mark
      // is set only if it reports success; otherwise the daily reward check runs, so one report
      // never leads to both.
      if (cfg.IsMenuAdOn == 1 && !IsMenuAdShown && !MenuAdTexture.empty() && MenuAdOpener && MenuAdOpener()) {
        IsMenuAdShown = true;
      } else {
        CheckNDisplayReopenPopups();
      }
      break;
    case PageType::LvlSelection:
    case PageType::Upgrade: {
      const char* key = CurrentPage == PageType::LvlSelection ? "LevelsPageNavigationCount" : "UpgradePageNavigationCount";
      // The stored count defaults to 1, so the first visit stores 2. Level selection and upgrades
      // count under separate keys.
      PageNavigateCount = Settings().GetInt(key, 1) + 1;
      Settings().SetInt(key, PageNavigateCount);
      break;
    }
    case PageType::InGame: CheckNDisplayReopenPopups(); break;
    case PageType::LCPage:
      // The result is not used: both checks run for the same level, the rate or share page being
      // asked for first.
      CheckAndDisplayRateNSharePopUp(LvlNo);
      CheckAndDisplayLCpopUp(LvlNo);
      break;
    case PageType::LFPage: CheckAndDisplayLFpopUp(LvlNo); break;
    default: break;
  }
  // Comes after the switch, so the page's pop-ups have been asked for before the banner is
  // handled.
  if (auto* c = GoogleAdMobController_Single::instance) c->Right_ShowBannerAd();
}

void AdManager::RunActions(Actiontype CurrentAction, int LvlNo, int score) {
  LogInfo("action report " + std::to_string(static_cast<int>(CurrentAction)) + " level " + std::to_string(LvlNo) +
          " score " + std::to_string(score));
  // The first action report starts the reward video cycle, even if that action shows no advert.
  // SetDefaultValues clears the flag, and the next report then starts another cycle.
  if (!RequestRwdFirstTime) {
    RequestRewardVideo();
    RequestRwdFirstTime = true;
  }
  Ad_Configs& cfg = Config();
  if (cfg.ActionActive(CurrentAction)) {
    ShowAd();
    // The launch advert shows at most once per run.
    if (CurrentAction == Actiontype::Launch_Ad) cfg.SetActionActive(Actiontype::Launch_Ad, false);
  }
}

void AdManager::CheckNDisplayReopenPopups() {
  // The clock service decides: it opens the daily reward page when a day has passed since
  // the last daily gift.
  if (DailyRewardCheck) DailyRewardCheck();
}

bool AdManager::CheckAndDisplayRateNSharePopUp(int LvlNo) {
  if (!isWifi_OR_Data_Availble()) return false;
  Ad_Configs& cfg = Config();
  // Rating goes before sharing. A level in both lists asks for a rating until "IsRated" holds
  // something other than "false", and from then on offers sharing.
  if (Contains(cfg.RatingPopInLevels, LvlNo) && Settings().GetString("IsRated", "false") == "false") {
    if (RatePageOpener) RatePageOpener();
  } else if (Contains(cfg.SharingPopInLevels, LvlNo)) {
    ShowSharePopUp();
  }
  return false;
}

void AdManager::CheckAndDisplayLCpopUp(int LvlNo) {
  if (!isWifi_OR_Data_Availble()) return;
  Ad_Configs& cfg = Config();
  // A gift level ends the check here even when no gift page can open, so a level in both lists
  // never shows the unlock offer as well.
  if (Contains(cfg.GiftPopInLevels, LvlNo)) {
    if (GiftBoxOpener) GiftBoxOpener();
    return;
  }
  // Any stored value but 0 under this key stops the offer after completed levels.
  if (Contains(cfg.WatchToUnlockPopList_LC, LvlNo) && Settings().GetInt("UpgradeSingleItemWatch", 0) == 0) {
    if (WatchToUnlockOpener) WatchToUnlockOpener();
  }
}

void AdManager::CheckAndDisplayLFpopUp(int LvlNo) {
  if (!isWifi_OR_Data_Availble()) return;
  // The failed-level offer depends on its own list and the hook alone; it does not look at
  // "UpgradeSingleItemWatch".
  if (Contains(Config().WatchToUnlockPopList_LF, LvlNo) && WatchToUnlockOpener) WatchToUnlockOpener();
}

// ---- Rate and fish-offer callbacks ----

void AdManager::ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback) {
  // A request still waiting for its rate page is finished first: every caller hears back once.
  RatePopupCheckDone();
  RateSuccessEvent = std::move(SuccessCallback);
  // The callback must be stored before this call, because a level with no rating due finishes the
  // request at once, inside it.
  CheckAndDisplayRatePopUp(LvlNo);
}

// Returns true when a rate page has been scheduled; the stored callback then waits for that page.
// Offline, on a level outside the list or when already rated, it runs the callback now and returns
// false.
bool AdManager::CheckAndDisplayRatePopUp(int LvlNo) {
  bool due = isWifi_OR_Data_Availble() && Contains(Config().RatingPopInLevels, LvlNo) &&
             Settings().GetString("IsRated", "false") == "false";
  if (!due) {
    RatePopupCheckDone();
    return false;
  }
  // The callback stays pending through this delay and is released either when opening fails or
  // when RatePopupCheckDone is called.
  Invoke("ShowRatePopUp", PopUpDelayTime, [this] { ShowRatePopUp(); });
  return true;
}

void AdManager::ShowRatePopUp() {
  // Without a rate page to wait for, the level flow must still go on.
  if (!RatePageOpener || !RatePageOpener()) RatePopupCheckDone();
}

void AdManager::RatePopupCheckDone() {
  if (!RateSuccessEvent) return;
  // The callback is taken out and the member emptied before the call. The callback may then
  // register a new request without having it wiped, and a second call of this method finds nothing
  // to run.
  RatePopupCallback cb = std::move(RateSuccessEvent);
  RateSuccessEvent = nullptr;
  cb();
}

void AdManager::CheckUpgradeUnlockPopup(int LvlNo, UpgradeUnlockCallback SuccessCallback) {
  UpgradeUnlockPopupCheckDone();  // as with the rate callback: nobody is left waiting
  UpgradeSuccessEvent = std::move(SuccessCallback);
  // The level is tested before the opener, since the opener shows the offer. With no hook, no
  // listed level or a refusal, the callback runs before this method returns.
  bool opened = WatchVideoUpgradeOpener && Contains(Config().Watchvideoupgradelevelcomplete, LvlNo) &&
                WatchVideoUpgradeOpener(LvlNo);
  if (!opened) UpgradeUnlockPopupCheckDone();  // otherwise the offer calls it when it closes
}

void AdManager::UpgradeUnlockPopupCheckDone() {
  if (!UpgradeSuccessEvent) return;
  // Emptied before the call for the same reason as the rate callback: the callback may ask for the
  // next offer itself.
  UpgradeUnlockCallback cb = std::move(UpgradeSuccessEvent);
  UpgradeSuccessEvent = nullptr;
  cb();
}

// ---- Network orders ----

void AdManager::SetDefaultValues() {
  // Lets the next action report start a reward video request again.
  RequestRwdFirstTime = false;
  IsForceHideBannerAd = true;
  if (AdController* a = AdController::Instance) {
    a->possibleInterstitialRequestTypeCount = 0;
    a->possibleRewardedRequestTypeCount = 0;
    a->possibleBannerRequestTypeCount = 0;
  }
  // -1 stands before the first entry, so that one step forward lands on index 0.
  AdIndexAtRAdsList = AdIndexAtVideoRAdsList = AdIndexAtBannerAdsList = -1;
  Ad_Configs& cfg = Config();
  cfg.LastAdShownTime = -static_cast<float>(cfg.AdDelay);
}

void AdManager::SetInitialAdIndex() {
  // Has to come before the lists are read: it sets the limits to zero, and the loops below count
  // them up from there.
  SetDefaultValues();
  Ad_Configs& cfg = Config();
  if (AdController* a = AdController::Instance) {
    using T = AdController::AdType;
    a->Interstital_Pref_Order.clear();
    a->Rewarded_Pref_Order.clear();
    a->Banner_Pref_Order.clear();
    // Codes outside 1 to 3 are dropped without being counted: 1, 5, 3 gives Admob, IronSource and
    // a limit of 2.
    for (int code : cfg.RotationAdsList) {
      if (code < 1 || code > 3) continue;
      a->Interstital_Pref_Order.push_back(code == 1 ? T::Admob : code == 2 ? T::Unity : T::IronSource);
      ++a->possibleInterstitialRequestTypeCount;
    }
    // The list 1, 3 gives an order of two networks but a limit of 1, so a reward cycle stops after
    // its Admob attempt.
    for (int code : cfg.RotationVideoAdsList) {
      if (code == 1 || code == 2) {
        a->Rewarded_Pref_Order.push_back(code == 1 ? T::Admob : T::Unity);
        ++a->possibleRewardedRequestTypeCount;
      } else if (code == 3) {
        a->Rewarded_Pref_Order.push_back(T::IronSource);  // listed, not counted
      }
    }
    // Banners accept codes 1 and 3 only; a 2 is passed over and leaves the limit as it is.
    for (int code : cfg.RotationBannerAdsList) {
      if (code != 1 && code != 3) continue;
      a->Banner_Pref_Order.push_back(code == 1 ? T::Admob : T::IronSource);
      ++a->possibleBannerRequestTypeCount;
    }
  }
  AdIndexAtRAdsList = AdIndexAtVideoRAdsList = AdIndexAtBannerAdsList = -1;
  // Moves the banner index from -1 to 0.
  SetBannerAdIndex();
}

void AdManager::SetBannerAdIndex() {
  // Steps round the list: with three entries the index goes 0, 1, 2 and then 3 % 3 = 0. An empty
  // list skips the modulo, which would divide by zero.
  ++AdIndexAtBannerAdsList;
  size_t n = Config().RotationBannerAdsList.size();
  if (n != 0) AdIndexAtBannerAdsList %= static_cast<int>(n);
}

void AdManager::RequestRewardVideo() {
  AdController* a = AdController::Instance;
  // A count left at the limit by the last cycle would stop the new one after its first attempt.
  if (a) a->RequestRewardedLoopCheckCount = 0;
  AdIndexAtVideoRAdsList = 0;
  const std::vector<int>& list = Config().RotationVideoAdsList;
  if (list.empty()) return;
  if (!a) {
    LogError("reward video request: no network bookkeeping");
    return;
  }
  // Only the first code starts a cycle, and the controller's own order decides what follows. A
  // list that begins with 3 requests nothing.
  if (list[0] == 1) a->RequestAdmobRewardedAd();
  else if (list[0] == 2) a->LoadUnity_RewardedAd();
}

// ---- Interstitial pacing ----

bool AdManager::InterstitialAllowed() const {
  // Picks between the same two records as Config but never creates one, as this is a const query.
  const Ad_Configs* cfg = M_Ad_Configs.get() ? M_Ad_Configs.get() : ownRecord_.get();
  // With no record there is no start level or delay to apply, so the advert is allowed.
  if (!cfg) return true;
  if (Settings().GetInt(GameEnums::levelsCompleted, 1) < cfg->AdStartFromlvl) return false;
  // The limit is inclusive: with a delay of 30 and an advert at 100, 129 is refused and 130 is
  // allowed. InterstitialShown has to stamp the same unscaled clock for the difference to mean
  // anything.
  return Time().unscaledTime - cfg->LastAdShownTime >= cfg->AdDelay;
}

void AdManager::InterstitialShown() { Config().LastAdShownTime = static_cast<float>(Time().unscaledTime); }

void AdManager::ShowAd() {
  if (auto* c = GoogleAdMobController_Single::instance) c->ShowInterstitialAd();
}

void AdManager::ShowToast(std::string msg) {
  // The message is kept and logged even when no strip is there to show it.
  lastToast = msg;
  LogInfo("toast: " + msg);
  if (ToastShower) ToastShower(msg);
}

// ---- Links ----

void AdManager::ShowSharePopUp() {
  if (!SharePageOpener || !SharePageOpener()) LogInfo("share page not available");
}

// The share sheet with the store link (on the desktop: the clipboard and a toast).
void AdManager::FacebookShare(int) {
  // The native page is tried first; a missing hook or a refusal falls back to the share sheet.
  if (!NativeShareOpener || !NativeShareOpener()) ShareStoreLink();
}

void AdManager::ShareStoreLink() {
  // The toast says the link was copied, so it appears only when sharing reports success.
  if (ShareSheet::Share(OS::Get().ProductName(), ShareText(StoreLink()))) ShareToast();
}

std::string AdManager::ShareText(const std::string& url) { return "All New Exciting Game\n" + url; }

void AdManager::ShareToast() {
  const char* msg = "Link copied: paste it anywhere to share Pinfish";
  // Without a manager the message goes straight to the strip, if there is one, and is neither
  // logged nor kept.
  if (instance) instance->ShowToast(msg);
  else if (ToastShower) ToastShower(msg);
}

// Marks the link as used as soon as it is opened, then pays after two seconds. An amount of zero
// or less opens the link and pays nothing.
void AdManager::Social(const char* url, const char* usedKey, int rewardCoins) {
  OS::Get().OpenURL(url);
  Settings().SetString(usedKey, "true");
  if (rewardCoins > 0) StartSequence(AddCoinsWithDelay(2, rewardCoins, RewardDescType::Sharing), "AddCoinsWithDelay");
}

void AdManager::YoutubeSubscribe(int rewardCoins) { Social(kYoutubeLink, "YoutubeUsed", rewardCoins); }
void AdManager::TwitterFollow(int rewardCoins) { Social(kTwitterLink, "TwitterUsed", rewardCoins); }
void AdManager::FBLike(int rewardCoins) { Social(kFacebookLink, "FacebookUsed", rewardCoins); }
void AdManager::InstagramFollow(int rewardCoins) { Social(kInstagramLink, "InstagramUsed", rewardCoins); }

// The coins are credited only after the wait, so a sequence that is stopped before then pays
// nothing. The kind is used for the log line alone.
Sequence AdManager::AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
  co_await Wait(waitTime);
  // The follow button shows its amount: pay it, and say so.
  LogInfo("reward " + std::to_string(coins) + " coins, kind " + std::to_string(static_cast<int>(TypeofDesc)));
  CreditAndAnnounce(coins);
}

void AdManager::ShowMoreGames() { OS::Get().OpenURL(kDeveloperLink); }
void AdManager::PrivayPolicyClick() { OS::Get().OpenURL(kPrivacyLink); }

void AdManager::ShowSocialBtns() {
  if (SocialPanelOpener) SocialPanelOpener(true);
}
void AdManager::HideSocialBtns() {
  if (SocialPanelOpener) SocialPanelOpener(false);
}

// ---- Start-up ----

void AdManager::LoadFirstScene() {
  // Hidden first, so that a call made after loading was committed leaves the panel off; it comes
  // back only if a countdown really starts.
  if (GameObject* l = Loading.get()) l->SetActive(false);
  if (IsMenuLoaded) return;
  if (GameObject* l = Loading.get()) l->SetActive(true);
  // A repeated call replaces the running countdown, so the seven seconds begin again.
  if (OpenMenuRoutine) StopSequence(OpenMenuRoutine);
  OpenMenuRoutine = StartSequence(OpenMenuScene(kFirstCountdown * startupWaitScale, false), "OpenMenuScene");
}

void AdManager::StartHeldCountdown(float waitTime) {
  // A running countdown is not stopped here. If two overlap, the first to end sets IsMenuLoaded
  // and the other finds it set and quits.
  OpenMenuRoutine = StartSequence(OpenMenuScene(waitTime * startupWaitScale, false), "OpenMenuScene");
}

Sequence AdManager::OpenMenuScene(float waitTime, bool) {
  co_await Wait(waitTime);
  // Tested after the wait, because ConfigurationSettled may have started the load in the meantime.
  if (IsMenuLoaded) co_return;
  IsMenuLoaded = true;
  StartSequence(LoadScene(), "LoadScene");
}

// Cuts the countdown short. Once the countdown has ended this does nothing, so the longer wait in
// LoadScene then runs its full length.
void AdManager::ConfigurationSettled() {
  if (IsMenuLoaded) return;
  IsMenuLoaded = true;
  // Set before the sequence starts, since LoadScene chooses its wait by it.
  loadAtOnce_ = true;
  LogInfo("configuration settled: the first scene loads now");
  StartSequence(LoadScene(), "LoadScene");
}

Sequence AdManager::LoadScene() {
  // At a scale of 1 the normal way loads 7 + 10 = 17 seconds after the start. The quick way waits
  // only for what is left of the panel's least time: settled at 0.5 s, it waits another 0.7 s.
  if (!loadAtOnce_) co_await Wait(kLoadWait * startupWaitScale);
  else if (Time().time - startedAt_ < kLeastPanelTime) co_await Wait(static_cast<float>(kLeastPanelTime - (Time().time - startedAt_)));
  LoadSceneCall();
  // This copy shares ownership, so the load being followed stays alive across the frame waits even
  // if the member is changed.
  std::shared_ptr<AsyncLoad> op = asyncOperation;
  while (op && !op->isDone) {
    FinalLoadingPercentage = op->progress;
    // Smaller values are not shown, as the bar would fall back behind the made-up progress.
    if (FinalLoadingPercentage > DummyLoadingvalue) ShowProgress(*this, FinalLoadingPercentage);
    if (auto* c = GoogleAdMobController_Single::instance) c->ShowAppOpenAd();
    co_await NextFrame();
  }
  // The loop leaves before it reads the finished value, so the final progress is taken here.
  if (op) FinalLoadingPercentage = op->progress;
}

void AdManager::LoadSceneCall() {
  // More than 5 is needed for the menu: a stored 5, or no stored value, opens the game scene
  // directly, and 6 opens the menu.
  std::string scene = Settings().GetInt(GameEnums::levelsCompleted, 1) > 5 ? "MenuScene" : "MainGame_New";
  std::error_code ec;
  // The error-code form does not throw; a failed lookup counts as a missing scene and takes the
  // fallback.
  if (!std::filesystem::exists(engine().AssetPath("scenes/" + scene + ".json"), ec)) {
    // A build without that scene still has to reach a playable one.
    LogError("scene \"" + scene + "\" is missing; opening \"MainGame_New\" instead");
    scene = "MainGame_New";
  }
  firstSceneName = scene;
  // Both LoadScene and Update watch this handle: one for the progress, the other to hide the panel
  // when it is done.
  asyncOperation = engine().LoadSceneAsync(scene);
}
