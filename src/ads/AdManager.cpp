#include "ads/AdManager.h"

#include <algorithm>

#include "ads/GoogleAdMobController_Single.h"
#include "economy/DailyRewardHandler.h"
#include "economy/DateController.h"
#include "economy/OfflineEarningsPage.h"
#include "game/GameEnums.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/settings.h"

using namespace pf;

AdManager* AdManager::instance = nullptr;
std::function<bool()> AdManager::RatePageOpener;
std::function<bool()> AdManager::SharePageOpener;
std::function<bool(bool)> AdManager::SocialPanelOpener;
std::function<void(const std::string&)> AdManager::ToastShower;

const char* const AdManager::kShareLink = "https://play.google.com/store/apps/details?id=com.pinfish.game";
const char* const AdManager::kYoutubeLink = "https://www.youtube.com/@pinfishgame";
const char* const AdManager::kTwitterLink = "https://twitter.com/pinfishgame";
const char* const AdManager::kFacebookLink = "https://www.facebook.com/pinfishgame";
const char* const AdManager::kInstagramLink = "https://www.instagram.com/pinfishgame";
const char* const AdManager::kDeveloperLink = "https://play.google.com/store/apps/developer?id=Pinfish+Games";
const char* const AdManager::kPrivacyLink = "https://pinfish.games/privacy";

PF_REGISTER_COMPONENT(AdManager) {
  t.Field("WelcomeGiftReward", &AdManager::WelcomeGiftReward);
  t.Field("RewardToWatchAnotherVideo", &AdManager::RewardToWatchAnotherVideo);
  t.Field("OfflineBonus_Hour", &AdManager::OfflineBonus_Hour);
  t.Field("DailyBonus", &AdManager::DailyBonus);
  t.Field("menuAdDelay", &AdManager::menuAdDelay);
  t.Field("PopUpDelayTime", &AdManager::PopUpDelayTime);
  t.Field("Upgrades_N_Camera", &AdManager::Upgrades_N_Camera);
  t.Field("RatingPopInLevels", &AdManager::RatingPopInLevels);
  t.Field("SharingPopInLevels", &AdManager::SharingPopInLevels);
  t.Field("Loading", &AdManager::Loading);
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

static bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

void AdManager::Awake() {
  if (instance && instance != this) {
    Destroy(gameObject());  // one director for the whole run
    return;
  }
  instance = this;
  engine().DontDestroyOnLoad(gameObject());
  IsMenuLoaded = false;
  if (GameObject* cam = Upgrades_N_Camera.get()) cam->SetActive(false);
}

void AdManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool AdManager::isWifi_OR_Data_Availble() const { return OS::Get().IsReachable(); }

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
  lastPageReported = static_cast<int>(CurrentPage);
  LogInfo("page report " + std::to_string(lastPageReported) + " level " + std::to_string(LvlNo) + " score " +
          std::to_string(score));
  switch (CurrentPage) {
    case PageType::LvlSelection:
    case PageType::Upgrade: {
      const char* key = CurrentPage == PageType::LvlSelection ? "LevelsPageNavigationCount" : "UpgradePageNavigationCount";
      PageNavigateCount = Settings().GetInt(key, 1) + 1;
      Settings().SetInt(key, PageNavigateCount);
      break;
    }
    case PageType::Menu:
    case PageType::InGame: CheckNDisplayReopenPopups(); break;
    case PageType::LCPage: CheckAndDisplayRateNSharePopUp(LvlNo); break;
    default: break;
  }
  if (auto* c = GoogleAdMobController_Single::instance) c->Right_ShowBannerAd();
}

void AdManager::RunActions(Actiontype CurrentAction, int LvlNo, int score) {
  LogInfo("action report " + std::to_string(static_cast<int>(CurrentAction)) + " level " + std::to_string(LvlNo) +
          " score " + std::to_string(score));
  if (!RequestRwdFirstTime) {
    RequestRewardVideo();
    RequestRwdFirstTime = true;
  }
}

void AdManager::CheckNDisplayReopenPopups() {
  DateController* clock = DateController::Instance;
  if (!clock) return;
  const pf::TimeSpan offline = clock->GetTimeSpanDifference_OfflineEarnings();
  const pf::TimeSpan daily = clock->GetTimeSpanDifference_DailyGift();
  if (DateController::IsDailyRewardDue(daily)) {
    if (DailyRewardHandler* d = DailyRewardHandler::Instance) {
      d->Open();
      return;  // one pop-up at a time; the earnings wait for the next check
    }
  }
  if (OfflineEarningsPage* o = OfflineEarningsPage::Instance) o->OfferIfDue(offline.TotalHours());
}

void AdManager::RequestRewardVideo() {
  if (auto* c = GoogleAdMobController_Single::instance) c->Request_RewardedAds();
}

void AdManager::ShowAd() {
  if (auto* c = GoogleAdMobController_Single::instance) c->ShowInterstitialAd();
}

void AdManager::ShowToast(std::string msg) {
  lastToast = msg;
  LogInfo("toast: " + msg);
  if (ToastShower) ToastShower(msg);
}

bool AdManager::CheckAndDisplayRateNSharePopUp(int LvlNo) {
  if (!isWifi_OR_Data_Availble()) return false;
  if (Contains(RatingPopInLevels, LvlNo) && Settings().GetString("IsRated", "false") == "false") {
    if (RatePageOpener) RatePageOpener();
  } else if (Contains(SharingPopInLevels, LvlNo)) {
    ShowSharePopUp();
  }
  return false;
}

void AdManager::ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback) {
  RateSuccessEvent = std::move(SuccessCallback);
  CheckAndDisplayRatePopUp(LvlNo);
}

bool AdManager::CheckAndDisplayRatePopUp(int LvlNo) {
  bool due = isWifi_OR_Data_Availble() && Contains(RatingPopInLevels, LvlNo) &&
             Settings().GetString("IsRated", "false") == "false";
  if (!due) {
    RatePopupCheckDone();
    return false;
  }
  Invoke("ShowRatePopUp", PopUpDelayTime, [this] { ShowRatePopUp(); });
  return true;
}

void AdManager::ShowRatePopUp() {
  // Without a rate page to wait for, the level flow must still go on.
  if (!RatePageOpener || !RatePageOpener()) RatePopupCheckDone();
}

void AdManager::RatePopupCheckDone() {
  if (!RateSuccessEvent) return;
  RatePopupCallback cb = std::move(RateSuccessEvent);
  RateSuccessEvent = nullptr;
  cb();
}

void AdManager::CheckUpgradeUnlockPopup(int, UpgradeUnlockCallback SuccessCallback) {
  UpgradeSuccessEvent = std::move(SuccessCallback);
  // The watch-video fish offer opens from here once it exists; until then it never does.
  UpgradeUnlockPopupCheckDone();
}

void AdManager::UpgradeUnlockPopupCheckDone() {
  if (!UpgradeSuccessEvent) return;
  UpgradeUnlockCallback cb = std::move(UpgradeSuccessEvent);
  UpgradeSuccessEvent = nullptr;
  cb();
}

void AdManager::ShowSharePopUp() {
  if (!SharePageOpener || !SharePageOpener()) LogInfo("share page not available");
}

void AdManager::FacebookShare(int) {
  // The desktop has no share sheet: the store link goes to the browser's share page.
  OS::Get().OpenURL(std::string("https://www.facebook.com/sharer/sharer.php?u=") +
                    "https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdetails%3Fid%3D" + OS::Get().PackageId());
}

void AdManager::Social(const char* url, const char* usedKey, int rewardCoins) {
  OS::Get().OpenURL(url);
  Settings().SetString(usedKey, "true");
  if (rewardCoins > 0) StartSequence(AddCoinsWithDelay(2, rewardCoins, RewardDescType::Sharing), "AddCoinsWithDelay");
}

void AdManager::YoutubeSubscribe(int rewardCoins) { Social(kYoutubeLink, "YoutubeUsed", rewardCoins); }
void AdManager::TwitterFollow(int rewardCoins) { Social(kTwitterLink, "TwitterUsed", rewardCoins); }
void AdManager::FBLike(int rewardCoins) { Social(kFacebookLink, "FacebookUsed", rewardCoins); }
void AdManager::InstagramFollow(int rewardCoins) { Social(kInstagramLink, "InstagramUsed", rewardCoins); }

Sequence AdManager::AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
  co_await Wait(waitTime);
  // The wallet's reward entry point changes no balance; it only hears of the reward.
  LogInfo("reward " + std::to_string(coins) + " coins, kind " + std::to_string(static_cast<int>(TypeofDesc)));
}

void AdManager::ShowMoreGames() { OS::Get().OpenURL(kDeveloperLink); }
void AdManager::PrivayPolicyClick() { OS::Get().OpenURL(kPrivacyLink); }

void AdManager::ShowSocialBtns() {
  if (SocialPanelOpener) SocialPanelOpener(true);
}
void AdManager::HideSocialBtns() {
  if (SocialPanelOpener) SocialPanelOpener(false);
}

void AdManager::LoadFirstScene() {
  if (GameObject* l = Loading.get()) l->SetActive(false);
  if (IsMenuLoaded) return;
  if (GameObject* l = Loading.get()) l->SetActive(true);
  if (openMenuRoutine_) StopSequence(openMenuRoutine_);
  openMenuRoutine_ = StartSequence(OpenMenuScene(7, false), "OpenMenuScene");
}

Sequence AdManager::OpenMenuScene(float waitTime, bool) {
  co_await Wait(waitTime);
  if (IsMenuLoaded) co_return;
  IsMenuLoaded = true;
  StartSequence(LoadScene(), "LoadScene");
}

Sequence AdManager::LoadScene() {
  co_await Wait(10);
  std::string scene = Settings().GetInt(GameEnums::levelsCompleted, 1) > 5 ? "MenuScene" : "MainGame_New";
  std::shared_ptr<AsyncLoad> op = engine().LoadSceneAsync(scene);
  while (op && !op->isDone) {
    if (auto* c = GoogleAdMobController_Single::instance) c->ShowAppOpenAd();
    co_await NextFrame();
  }
}
