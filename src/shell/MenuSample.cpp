/*
 * Connects a sample menu's buttons to scene loads, AdManager and the rewarded-video controller,
 * and shows a test balance of its own. That balance lives under the MyCoins settings key, apart
 * from the StoreManager wallet. Handlers that need one of the two singletons check for it first,
 * so without it their click does nothing.
 */
#include "shell/MenuSample.h"

#include <string>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"

using namespace pf;

PF_REGISTER_COMPONENT(MenuSample) {
  t.Field("CoinsTxt", &MenuSample::CoinsTxt);
  t.Op("PlayClick", &MenuSample::PlayClick);
  t.Op("WatchVideo", &MenuSample::WatchVideo);
  t.Op("ShowRewardVideoAd", &MenuSample::ShowRewardVideoAd);
  t.Op("ShowAd", &MenuSample::ShowAd);
  t.Op("LBClick", &MenuSample::LBClick);
  t.Op("ACHClick", &MenuSample::ACHClick);
  t.Op("MoreGamesClick", &MenuSample::MoreGamesClick);
  t.Op("FBShareClick", &MenuSample::FBShareClick);
  t.Op("SubmitScore", &MenuSample::SubmitScore);
  t.Op("AdsCheckButtonClick", &MenuSample::AdsCheckButtonClick);
  t.Op("FBLoginClick", &MenuSample::FBLoginClick);
  t.Op("ValidateIronSource", &MenuSample::ValidateIronSource);
  t.Op("LoadIronSourceAd", &MenuSample::LoadIronSourceAd);
  t.Op("ShowIronSourceAd", &MenuSample::ShowIronSourceAd);
  t.Op("ShowIronSourceVideoAd", &MenuSample::ShowIronSourceVideoAd);
}

void MenuSample::ShowCoins() {
  // A key not yet written shows as 100; WatchVideo starts from the same default, and the two have
  // to agree.
  if (Text* t = CoinsTxt.get()) t->text = "Coins:" + std::to_string(Settings().GetInt("MyCoins", 100));
}

void MenuSample::Start() {
  ShowCoins();
  // Without an AdManager the report is still scheduled, one second on.
  float delay = AdManager::instance ? AdManager::instance->menuAdDelay : 1.0f;
  // The instance is looked up again when the delay ends, since it may have come or gone in the
  // meantime.
  Invoke("MenuReport", delay, [] {
    if (AdManager::instance) AdManager::instance->RunActions(AdManager::PageType::Menu, 1, 0);
  });
}

void MenuSample::PlayClick() { engine().LoadScene("LevelSelectionSample"); }
void MenuSample::AdsCheckButtonClick() { engine().LoadScene("AdsCheckPage"); }

void MenuSample::WatchVideo() {
  GoogleAdMobController_Single* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  // The video may end after this menu has been destroyed, so the callback holds a Ref and not a
  // bare pointer.
  Ref<MenuSample> self = this;
  ads->ShowRewardedAd([self](bool rewarded) {
    // A video that ends without a reward changes nothing. The first reward on a fresh store gives
    // 100 + 1000 = 1100.
    if (!rewarded) return;
    // The test coins are credited even when the menu has gone; only the display needs it.
    Settings().SetInt("MyCoins", Settings().GetInt("MyCoins", 100) + 1000);
    if (MenuSample* m = self.get()) m->ShowCoins();
    // Called after the credit is stored, and only if a function has been set; an empty one would
    // fail when called.
    if (AdManager::CoinsAddedOpener) AdManager::CoinsAddedOpener(1000, AdManager::RewardDescType::WatchVideo);
  });
}

void MenuSample::ShowRewardVideoAd() {
  if (!GoogleAdMobController_Single::instance) return;
  // This reward is only a toast and credits no coins. AdManager is looked up when the video ends,
  // not at the click.
  GoogleAdMobController_Single::instance->ShowRewardedAd([](bool rewarded) {
    if (rewarded && AdManager::instance) AdManager::instance->ShowToast(" Rewarded ");
  });
}

void MenuSample::ShowAd() {
  if (AdManager::instance) AdManager::instance->ShowAd();
}
void MenuSample::LBClick() {
  if (AdManager::instance) AdManager::instance->ShowLeaderBoards();
}
void MenuSample::ACHClick() {
  if (AdManager::instance) AdManager::instance->ShowAchievements();
}
void MenuSample::MoreGamesClick() {
  if (AdManager::instance) AdManager::instance->ShowMoreGames();
}
void MenuSample::FBShareClick() {
  if (AdManager::instance) AdManager::instance->FacebookShare(0);
}
void MenuSample::SubmitScore() {
  // Sends a fixed sample score, not one earned in play.
  if (AdManager::instance) AdManager::instance->SubmitScore(1000);
}
