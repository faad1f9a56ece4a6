/*
 * Offers one social link at a time, each with a coin reward, and rotates through those not yet
 * used. Showing the panel runs OnEnable and so Open, which fills in the amounts and calls
 * GetBtnDisplay to choose a button. The position for the next look is kept in the settings store,
 * so the rotation carries on between openings. A click passes the reward to AdManager and moves on
 * to the next button.
 */
#include "shell/SocialBtnsController.h"

#include <string>

#include "ads/AdManager.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

SocialBtnsController* SocialBtnsController::instance = nullptr;
static RunStatic r1(SocialBtnsController::instance);

PF_REGISTER_COMPONENT(SocialBtnsController) {
  t.Field("FacebookBtn", &SocialBtnsController::FacebookBtn);
  t.Field("YoutubeBtn", &SocialBtnsController::YoutubeBtn);
  t.Field("TwitterBtn", &SocialBtnsController::TwitterBtn);
  t.Field("InstagramBtn", &SocialBtnsController::InstagramBtn);
  t.Field("FBCoinsTxt", &SocialBtnsController::FBCoinsTxt);
  t.Field("YoutubeCoinsTxt", &SocialBtnsController::YoutubeCoinsTxt);
  t.Field("TwitterCoinsTxt", &SocialBtnsController::TwitterCoinsTxt);
  t.Field("InstagramCoinsTxt", &SocialBtnsController::InstagramCoinsTxt);
  t.Field("FBRewardCoins", &SocialBtnsController::FBRewardCoins);
  t.Field("YoutubeRewardCoins", &SocialBtnsController::YoutubeRewardCoins);
  t.Field("TwitterRewardCoins", &SocialBtnsController::TwitterRewardCoins);
  t.Field("InstagramRewardCoins", &SocialBtnsController::InstagramRewardCoins);
  t.Op("Open", &SocialBtnsController::Open);
  t.Op("Close", &SocialBtnsController::Close);
  t.Op("GetBtnDisplay", &SocialBtnsController::GetBtnDisplay);
  t.Op("hideAllBtns", &SocialBtnsController::hideAllBtns);
  t.Op("FacebookBtnClick", &SocialBtnsController::FacebookBtnClick);
  t.Op("YoutubeBtnClick", &SocialBtnsController::YoutubeBtnClick);
  t.Op("TwitterBtnClick", &SocialBtnsController::TwitterBtnClick);
  t.Op("InstagramBtnClick", &SocialBtnsController::InstagramBtnClick);
}

namespace {
// The order is shared with the btns array in GetBtnDisplay and with the stored position: 0
// Facebook, 1 Youtube, 2 Twitter, 3 Instagram. Change all of them together.
const char* const kUsedKeys[4] = {"FacebookUsed", "YoutubeUsed", "TwitterUsed", "InstagramUsed"};
bool Used(int i) { return Settings().GetString(kUsedKeys[i], "false") == "true"; }
}  // namespace

void SocialBtnsController::Awake() {
  instance = this;
  AdManager::SocialPanelOpener = [](bool show) {
    if (!instance) return false;
    // Activating the object is enough, since OnEnable calls Open.
    if (show) instance->gameObject()->SetActive(true);
    else instance->Close();
    return true;
  };
}

void SocialBtnsController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Showing the panel opens it.
void SocialBtnsController::OnEnable() { Open(); }

void SocialBtnsController::Open() {
  if (!gameObject()->activeSelf()) {
    gameObject()->SetActive(true);  // OnEnable comes back here
    // The work is left to the call made through OnEnable; carrying on here would run GetBtnDisplay
    // twice and skip a button.
    return;
  }
  const std::pair<Text*, int> amounts[] = {{FBCoinsTxt.get(), FBRewardCoins}, {YoutubeCoinsTxt.get(), YoutubeRewardCoins},
                                           {TwitterCoinsTxt.get(), TwitterRewardCoins},
                                           {InstagramCoinsTxt.get(), InstagramRewardCoins}};
  for (auto [t, n] : amounts)
    if (t) t->text = std::to_string(n);
  BtnType = Settings().GetInt("ScocialBtnType", 0);
  hideAllBtns();
  GetBtnDisplay();
}

void SocialBtnsController::Close() { gameObject()->SetActive(false); }

void SocialBtnsController::hideAllBtns() {
  for (GameObject* b : {FacebookBtn.get(), YoutubeBtn.get(), TwitterBtn.get(), InstagramBtn.get()})
    if (b) b->SetActive(false);
}

// The next unused button after the one shown last time. The stored position may be one past
// the end (4): it wraps on the next look.
void SocialBtnsController::GetBtnDisplay() {
  hideAllBtns();
  IsFoundPossibility = false;
  // With all four used, the panel stays without a button and IsFoundPossibility remains false.
  if (Used(0) && Used(1) && Used(2) && Used(3)) return;
  GameObject* btns[4] = {FacebookBtn.get(), YoutubeBtn.get(), TwitterBtn.get(), InstagramBtn.get()};
  // At most five looks find the unused one (one more for a stored position past the end).
  for (int guard = 0; guard < 6; ++guard) {
    // Read again on each pass, because the passes advance through the stored value. With 4 stored
    // and only Facebook used, the first look resets to 0, the second finds Facebook used and
    // stores 1, and the third shows Youtube and stores 2.
    BtnType = Settings().GetInt("ScocialBtnType", 0);
    if (BtnType > 3 || BtnType < 0) {
      Settings().SetInt("ScocialBtnType", 0);
      continue;
    }
    if (!Used(BtnType)) {
      if (btns[BtnType]) btns[BtnType]->SetActive(true);
      IsFoundPossibility = true;
      // Moved on as soon as the button is shown, clicked or not, so the next opening offers
      // another one if any other is unused.
      Settings().SetInt("ScocialBtnType", BtnType + 1);
      return;
    }
    Settings().SetInt("ScocialBtnType", BtnType + 1 > 3 ? 0 : BtnType + 1);
  }
}

// The next button is chosen right after the call. Because the stored position is already past
// Facebook, another unused link comes first even if Facebook is not yet marked as used.
void SocialBtnsController::FacebookBtnClick() {
  if (AdManager::instance) AdManager::instance->FBLike(FBRewardCoins);
  GetBtnDisplay();
}
void SocialBtnsController::YoutubeBtnClick() {
  if (AdManager::instance) AdManager::instance->YoutubeSubscribe(YoutubeRewardCoins);
  GetBtnDisplay();
}
void SocialBtnsController::TwitterBtnClick() {
  if (AdManager::instance) AdManager::instance->TwitterFollow(TwitterRewardCoins);
  GetBtnDisplay();
}
void SocialBtnsController::InstagramBtnClick() {
  if (AdManager::instance) AdManager::instance->InstagramFollow(InstagramRewardCoins);
  GetBtnDisplay();
}
