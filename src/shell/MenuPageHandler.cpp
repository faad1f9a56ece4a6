#include "shell/MenuPageHandler.h"

#include <string>

#include "ads/AdManager.h"
#include "game/LevelState.h"
#include "services/StoreManager.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "shell/InGamePages.h"

using namespace pf;

MenuPageHandler* MenuPageHandler::Instance = nullptr;
static RunStatic r1(MenuPageHandler::Instance);

PF_REGISTER_COMPONENT(MenuPageHandler) {
  t.Field("MainObj", &MenuPageHandler::MainObj);
  t.Field("CoinsTxt", &MenuPageHandler::CoinsTxt);
  t.Field("ScreenTransitionObj", &MenuPageHandler::ScreenTransitionObj);
  t.Op("Open", &MenuPageHandler::Open);
  t.Op("Close", &MenuPageHandler::Close);
  t.Op("SetCoinsValue", &MenuPageHandler::SetCoinsValue);
  t.Op("PlayBtnClick", &MenuPageHandler::PlayBtnClick);
  t.Op("MoreGamesClick", &MenuPageHandler::MoreGamesClick);
}

void MenuPageHandler::Awake() { Instance = this; }

// A page that has already taken over Instance must not be cleared by the old one going away.
void MenuPageHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void MenuPageHandler::Start() {
  // The menu marks no repeat: PLAY goes on with the player's own level (a level already won
  // is known as such by the store).
  // Off and on again replays the entry transition.
  if (GameObject* t = ScreenTransitionObj.get()) {
    t->SetActive(false);
    t->SetActive(true);
  }
  Open();
}

void MenuPageHandler::Open() {
  if (GameObject* m = MainObj.get()) m->SetActive(true);
  // The follow button comes back with the page (Close put it away).
  if (AdManager::instance) AdManager::instance->ShowSocialBtns();
  SetCoinsValue();
  if (AdManager::instance) AdManager::instance->RunActions(AdManager::PageType::Menu, 1, 0);
}

void MenuPageHandler::Close() {
  if (GameObject* m = MainObj.get()) m->SetActive(false);
  if (AdManager::instance) AdManager::instance->HideSocialBtns();
}

// Copies the balance once. The text does not follow later changes, so code that alters the coins
// has to call this again.
void MenuPageHandler::SetCoinsValue() {
  if (Text* t = CoinsTxt.get()) t->text = std::to_string(StoreManager::GetCoins());
}

void MenuPageHandler::PlayBtnClick() {
  if (AdManager* ad = AdManager::instance) ad->RunActions(AdManager::Actiontype::Menu_Play, 1, 0);
  LevelState::chosenLevel = 0;  // PLAY is the player's own next level, whatever was replayed
  InGamePages::StartPageIndex = 0;
  Time().timeScale = 1;
  engine().LoadScene("MainGame_New");
}

void MenuPageHandler::MoreGamesClick() {
  if (AdManager::instance) AdManager::instance->ShowMoreGames();
}
