#include "economy/ChestHandler.h"
#include "services/PopUpArbiter.h"

#include <algorithm>
#include <string>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "economy/CoinBurst.h"
#include "services/StoreManager.h"
#include "game/GameEnums.h"
#include "puzzle/LevelFlow.h"
#include "platform/time/clock.h"
#include "platform/store/settings_batch.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "shell/InGamePages.h"

using namespace pf;

ChestHandler* ChestHandler::Instance = nullptr;
static RunStatic s_instance(ChestHandler::Instance);

PF_REGISTER_COMPONENT(ChestHandler) {
  t.Field("Page", &ChestHandler::Page);
  t.Field("chestGrid", &ChestHandler::chestGrid);
  t.Field("keys", &ChestHandler::keys);
  t.Field("toHide", &ChestHandler::toHide);
  t.Field("backBtn", &ChestHandler::backBtn);
  t.Field("watchVideoForKeys", &ChestHandler::watchVideoForKeys);
  t.Field("rewardTxt", &ChestHandler::rewardTxt);
  t.Field("effect", &ChestHandler::effect);
  t.Field("coinRef", &ChestHandler::coinRef);
  t.Field("destinatioPoint", &ChestHandler::destinatioPoint);
  t.Op("Open", &ChestHandler::Open);
  t.Op("InitChests", &ChestHandler::InitChests);
  t.Op("OpenChest", &ChestHandler::OpenChest);
  t.Op("OpenRandomChest", &ChestHandler::OpenRandomChest);
  t.Op("WatchVideoToGetKeys", &ChestHandler::WatchVideoToGetKeys);
  t.Op("ShowLC", &ChestHandler::ShowLC);
}
// Reads -1 while no chest page exists, a value the real count never takes.
static StaticRegistration s1("ChestHandler.chestsOpen",
                             [] { return Var(ChestHandler::Instance ? ChestHandler::Instance->chestsOpen : -1); });
static StaticRegistration s2("ChestHandler.views",
                             [] { return Var(ChestHandler::Instance ? ChestHandler::Instance->views : -1); });

namespace {
// These helpers let null through, so an unassigned reference or a missing child just skips its
// step.
GameObject* Child(GameObject* o, const char* name) { return o ? o->transform().Find(name) : nullptr; }
void SetShown(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
Button* ButtonOf(GameObject* o) { return o ? o->GetComponent<Button>() : nullptr; }
}  // namespace

void ChestHandler::Awake() { Instance = this; }

void ChestHandler::OnDestroy() {
  // Prizes already shown are paid even when the scene goes before their moment.
  if (owedPrizes_ > 0) StoreManager::PayOwed(owedPrizes_, false);
  owedPrizes_ = 0;
  if (Instance == this) Instance = nullptr;
}

// The integer Range leaves out its upper bound: a draw of 10 pays 100 and the highest draw, 49,
// pays 490.
int ChestHandler::DrawPrize() { return 10 * GameRandom().Range(10, 50); }

void ChestHandler::Open() {
  const int stored = Settings().GetInt(GameEnums::keysCollected, 0);
  if (stored < kChestsPerKeySet) {
    LogInfo("chest page: " + std::to_string(stored) + " keys stored, three are needed");
    return;
  }
  // The chest page takes the level-complete page's place: switched off at once (not tweened
  // out), so the way back (ShowLC) finds it as it was.
  if (InGamePages* ui = InGamePages::Current())
    if (GameObject* shown = ui->ShownPage()) SetShown(shown, false);
  SetShown(Page.get(), true);
  // Opened by the player's own tap on the level-complete page: it is the overlay now.
  Ref<GameObject> page = Page.get();
  PopUpArbiter::Track(PopUpArbiter::Kind::Chest, [page] {
    GameObject* p = page.get();
    return p && p->activeInHierarchy();
  });
  totalWon = 0;
  InitChests();
}

void ChestHandler::InitChests() {
  SetShown(toHide.get(), true);
  SetShown(backBtn.get(), false);
  if (Text* t = rewardTxt.get()) t->text = totalWon > 0 ? std::to_string(totalWon) : std::string();
  chests.clear();
  if (GameObject* grid = chestGrid.get())
    for (GameObject* c : grid->transform().children()) chests.emplace_back(c);
  chestsOpen = 0;
  for (const Ref<GameObject>& ref : chests) {
    GameObject* c = ref.get();
    if (!c) continue;
    if (Button* b = ButtonOf(c)) b->SetInteractable(true);
    SetShown(Child(c, "coin icon"), false);
    SetShown(Child(c, "Chest selection"), false);
    SetShown(Child(c, "Chest icon"), true);
    if (GameObject* p = Child(c, "prizeTxt"))
      if (Text* t = p->GetComponent<Text>()) t->text.clear();
    StopTweens(c, false, kTweenTransform);
    c->transform().SetLocalScale({1, 1, 1});
    const float half = GameRandom().Range(1.0f, 1.2f);
    PlayTween(ScaleTo(c, {1.2f, 1.2f, 1}, half).SetEase(Ease::InBounce).SetLoops(-1, LoopType::PingPong));
  }
  for (const Ref<Image>& k : keys)
    if (Image* img = k.get()) img->gameObject()->transform().SetLocalScale({1, 1, 1});
}

// The button's interactable flag is the only record that a chest is closed: InitChests sets it and
// StopChest clears it. An object without a Button counts as not closed.
bool ChestHandler::IsChestClosed(GameObject* chest) const {
  Button* b = ButtonOf(chest);
  return b && b->interactable;
}

void ChestHandler::StopChest(GameObject* c) {
  if (!c) return;
  if (Button* b = ButtonOf(c)) b->SetInteractable(false);
  StopTweens(c, false, kTweenTransform);
  c->transform().SetLocalScale({1, 1, 1});
}

void ChestHandler::OpenChest(Button* chestButton) {
  GameObject* c = chestButton ? chestButton->gameObject() : nullptr;
  // An opened chest, a spent key set or a chest of another page opens nothing.
  if (!c || !IsChestClosed(c) || chestsOpen >= kChestsPerKeySet) return;
  auto it = std::find_if(chests.begin(), chests.end(), [c](const Ref<GameObject>& r) { return r.get() == c; });
  if (it == chests.end()) return;
  randChest = static_cast<int>(it - chests.begin());

  // The opening's first steps happen now, so they see chestsOpen before it counts this chest.
  SetShown(toHide.get(), false);
  const int prize = DrawPrize();
  {
    // The key set spent and the prize owed in one transaction: a kill pays once or not at all.
    SettingsBatch batch;
    Settings().SetInt(GameEnums::keysCollected, 0);  // the whole set is spent by the first chest
    StoreManager::Owe(prize);
  }
  owedPrizes_ += prize;
  if (chestsOpen < static_cast<int>(keys.size()))
    if (Image* k = keys[static_cast<size_t>(chestsOpen)].get())
      PlayTween(ScaleTo(k->gameObject(), {0, 0, 1}, 1).SetEase(Ease::InOutCubic));
  SetShown(Child(c, "coin icon"), true);
  SetShown(Child(c, "Chest icon"), false);
  SetShown(Child(c, "Chest selection"), true);
  if (GameObject* p = Child(c, "prizeTxt"))
    if (Text* t = p->GetComponent<Text>()) t->text = std::to_string(prize);
  if (GameObject* e = effect.get()) {
    if (GameObject* copy = Instantiate(e, c)) {
      copy->transform().SetLocalPosition({1, 1, 1});
      copy->SetActive(true);
      Destroy(copy, 3);
    }
  }
  // The page's reward line is what this visit has won so far, not the last chest alone.
  totalWon += prize;
  if (Text* t = rewardTxt.get()) t->text = std::to_string(totalWon);
  CoinBurst burst;
  burst.coinRef = coinRef;
  burst.destinatioPoint = destinatioPoint;
  burst.origin = CoinBurst::CanvasCentre(c);
  burst.soundStart = 1.2f;  // the chest variant has its sound (when sounds are on)
  burst.soundStep = 0.12f;
  burst.Play();
  StartSequence(Opening(Ref<GameObject>(c), prize), "Opening");

  ++chestsOpen;
  StopChest(c);
  if (chestsOpen >= kChestsPerKeySet)
    for (const Ref<GameObject>& r : chests) StopChest(r.get());
}

Sequence ChestHandler::Opening([[maybe_unused]] Ref<GameObject> chest, int prize) {
  co_await Wait(2);
  owedPrizes_ -= std::min(prize, owedPrizes_);
  StoreManager::PayOwed(prize, true);
  if (owedPrizes_ > 0) co_return;  // a later chest still pays: the page stays until it lands
  if (chestsOpen >= kChestsPerKeySet && views < kMaxKeyVideos) SetShown(watchVideoForKeys.get(), true);
  SetShown(backBtn.get(), true);
  co_await Wait(1);
}

void ChestHandler::OpenRandomChest() {
  if (chestsOpen >= kChestsPerKeySet) {
    LogInfo("chest page: this key set is spent");
    return;
  }
  GameObject* pick = nullptr;
  // Within a set the remembered chest has usually been opened already, and the loop below takes
  // the first closed one. After InitChests it is closed again and is picked first.
  if (randChest >= 0 && randChest < static_cast<int>(chests.size()) && IsChestClosed(chests[randChest].get()))
    pick = chests[static_cast<size_t>(randChest)].get();
  for (size_t i = 0; !pick && i < chests.size(); ++i)
    if (IsChestClosed(chests[i].get())) pick = chests[i].get();
  if (pick) OpenChest(ButtonOf(pick));
}

void ChestHandler::WatchVideoToGetKeys() {
  if (!AdManager::instance) return;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  // The video can end after this page is destroyed, so the callback holds a Ref and checks it
  // instead of keeping a raw pointer.
  Ref<ChestHandler> self = this;
  ads->ShowRewardedAd([self](bool rewarded) {
    ChestHandler* h = self.get();
    // One video, one key set: a late or repeated grant after the offer went away gives nothing.
    if (!h || !rewarded || h->views >= kMaxKeyVideos) return;
    GameObject* offer = h->watchVideoForKeys.get();
    if (offer && !offer->activeSelf()) return;
    SetShown(offer, false);
    // The new set exists only as chestsOpen going back to 0; the stored key count is not raised.
    // With views at 2 this grant makes it 3, and Opening then stops showing the offer.
    h->InitChests();
    ++h->views;
  });
}

void ChestHandler::ShowLC() {
  if (owedPrizes_ > 0) {
    LogInfo("chest page: a prize is still on its way; the page stays until it lands");
    return;
  }
  SetShown(Page.get(), false);
  // The level-complete page as it was: its score stays, its coins are not paid again and its
  // pop-ups do not come back.
  if (InGamePages* ui = InGamePages::Current()) ui->ReturnToPage(2);
}
