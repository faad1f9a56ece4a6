#include "economy/UpgradeHandler.h"

#include <algorithm>
#include <memory>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "services/StoreManager.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "puzzle/LevelFlow.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "puzzle/FishesHandler.h"
#include "shell/InGamePages.h"

using namespace pf;

// Sets the length of the flag and count lists and the range of valid fish: 9 means indexes 0 to 8.
int UpgradeHandler::totalUpgrades = 9;
std::vector<bool> UpgradeHandler::unlocked;
std::vector<int> UpgradeHandler::WatchToUnlockCountPrefStatus;
// The fish being browsed, not the one in play; that is FishesHandler::selectedFish, set by BuyChar
// and UnlockRandom.
int UpgradeHandler::selectUpgrade = 0;
UpgradeHandler* UpgradeHandler::Instance = nullptr;

static StaticRegistration s1("UpgradeHandler.selectUpgrade", [] { return Var(UpgradeHandler::selectUpgrade); });
static RunStateReset r1([] { UpgradeHandler::ResetRunState(); });
static RunStateCapture c1([] {
  return std::function<void()>([u = UpgradeHandler::unlocked, w = UpgradeHandler::WatchToUnlockCountPrefStatus,
                                s = UpgradeHandler::selectUpgrade] {
    UpgradeHandler::unlocked = u;
    UpgradeHandler::WatchToUnlockCountPrefStatus = w;
    UpgradeHandler::selectUpgrade = s;
  });
});

PF_REGISTER_COMPONENT(UpgradeHandler) {
  t.Field("upgrades", &UpgradeHandler::upgrades);
  t.Field("prices", &UpgradeHandler::prices);
  t.Field("WatchCountToUnlock", &UpgradeHandler::WatchCountToUnlock);
  t.Field("lockFish", &UpgradeHandler::lockFish);
  t.Field("fishPreview", &UpgradeHandler::fishPreview);
  t.Field("selectBtn", &UpgradeHandler::selectBtn);
  t.Field("buyBtn", &UpgradeHandler::buyBtn);
  t.Field("fishBuyPriceTxt", &UpgradeHandler::fishBuyPriceTxt);
  t.Field("prevBtn", &UpgradeHandler::prevBtn);
  t.Field("nxtBtn", &UpgradeHandler::nxtBtn);
  t.Field("upgradeCamera", &UpgradeHandler::upgradeCamera);
  t.Field("unlockEffect", &UpgradeHandler::unlockEffect);
  t.Field("blackScreen", &UpgradeHandler::blackScreen);
  t.Field("videoRewardCoinsTxt", &UpgradeHandler::videoRewardCoinsTxt);
  t.Field("reward", &UpgradeHandler::reward);
  t.Field("coinRef", &UpgradeHandler::coinRef);
  t.Field("destinatioPoint", &UpgradeHandler::destinatioPoint);
  t.Op("SelectFish", &UpgradeHandler::SelectFish);
  t.Op("BuyChar", &UpgradeHandler::BuyChar);
  t.Op("Next", &UpgradeHandler::Next);
  t.Op("Prev", &UpgradeHandler::Prev);
  t.Op("WatchToAddCoins", &UpgradeHandler::WatchToAddCoins);
  t.Op("UnlockRandom", &UpgradeHandler::UnlockRandom);
  t.Op("BackFromUpgrade", &UpgradeHandler::BackFromUpgrade);
  t.Op("ShowStore", &UpgradeHandler::ShowStore);
  t.Op("CloseMe", &UpgradeHandler::CloseMe);
}

// Copies only the fields that make up the look, so ApplyTo can swap a tile's picture without
// touching the rest of its Image.
UpgradeHandler::Picture UpgradeHandler::Picture::Of(const Image& img) {
  Picture p;
  p.shape = img.shape;
  p.sprite = img.sprite;
  p.color = img.color;
  p.outlineColor = img.outlineColor;
  p.outlineWidth = img.outlineWidth;
  p.cornerRadius = img.cornerRadius;
  return p;
}

void UpgradeHandler::Picture::ApplyTo(Image& img) const {
  img.shape = shape;
  img.sprite = sprite;
  img.color = color;
  img.outlineColor = outlineColor;
  img.outlineWidth = outlineWidth;
  img.cornerRadius = cornerRadius;
}

// ---- Ownership -----------------------------------------------------------------------------

void UpgradeHandler::LoadOwned() {
  unlocked = ArrayPrefs::GetBoolArray(GameEnums::charactersBought, false, totalUpgrades);
  // A short or damaged record still gives one flag per fish.
  if (static_cast<int>(unlocked.size()) < totalUpgrades) unlocked.resize(static_cast<size_t>(totalUpgrades), false);
}

void UpgradeHandler::LoadCounts() {
  WatchToUnlockCountPrefStatus = ArrayPrefs::GetIntArray(GameEnums::WatchToUnlockCount, 0, totalUpgrades);
  // Padding with zeros lets callers index any fish from 0 to totalUpgrades - 1 right after a load.
  if (static_cast<int>(WatchToUnlockCountPrefStatus.size()) < totalUpgrades)
    WatchToUnlockCountPrefStatus.resize(static_cast<size_t>(totalUpgrades), 0);
}

// An index out of range, or a list not loaded yet, counts as not owned.
bool UpgradeHandler::Owned(int i) { return i >= 0 && i < static_cast<int>(unlocked.size()) && unlocked[static_cast<size_t>(i)]; }

std::vector<bool> UpgradeHandler::GetUnlockedFishes() {
  LoadOwned();
  const bool wasOwned = unlocked[0];
  unlocked[0] = true;
  // Reading never replaces a damaged record with the loss; it also writes nothing it read.
  if (!wasOwned && !OwnedRecordDamaged()) SaveOwned(unlocked);
  return unlocked;
}

bool UpgradeHandler::OwnedRecordDamaged() {
  return Settings().HasKey(GameEnums::charactersBought) && ArrayPrefs::GetBoolArray(GameEnums::charactersBought).empty();
}

void UpgradeHandler::SaveOwned(const std::vector<bool>& owned) {
  const std::string aside = GameEnums::charactersBought + ".damaged";
  if (OwnedRecordDamaged() && !Settings().HasKey(aside)) {
    SettingsStore::Entry e;
    const std::string held = Settings().Lookup(GameEnums::charactersBought, e) ? e.ValueText() : std::string();
    Settings().SetString(aside, held);
    LogError("fish collection: the stored record cannot be read; kept it as \"" + aside +
             "\" before saving the fish given now");
  }
  ArrayPrefs::SetBoolArray(GameEnums::charactersBought, owned);
}

void UpgradeHandler::ResetRunState() {
  unlocked.clear();
  WatchToUnlockCountPrefStatus.clear();
  selectUpgrade = 0;
  Instance = nullptr;
}

// ---- Tiles ---------------------------------------------------------------------------------

GameObject* UpgradeHandler::Tile(int i) const {
  if (i < 0 || i >= static_cast<int>(upgrades.size())) return nullptr;
  return upgrades[static_cast<size_t>(i)].get();
}

// The index is the tile's place among its siblings, yet callers use it for `upgrades` and `prices`
// too. The tiles must therefore stand under their parent in the same order as those lists, with no
// other object between them. Returns -1 for a null tile or one without a parent.
int UpgradeHandler::TileIndex(const GameObject* tile) const {
  if (!tile) return -1;
  GameObject* parent = tile->transform().parent();
  if (!parent) return -1;
  const auto& siblings = parent->transform().children();
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == tile) return static_cast<int>(i);
  return -1;
}

GameObject* UpgradeHandler::Child(GameObject* tile, const std::string& name) {
  if (!tile) return nullptr;
  // Found by name anywhere below the tile, hidden ones included.
  std::vector<GameObject*> stack{tile};
  // All children of an object are compared before any of them is opened, so a direct child wins
  // over a deeper one of the same name. Among deeper duplicates the last branch is searched first,
  // so looked-up names are best kept unique within a tile.
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (GameObject* c : o->transform().children()) {
      if (c->name == name) return c;
      stack.push_back(c);
    }
  }
  return nullptr;
}

// A null tile gives null, so lookups can be nested, as in TileText(Child(tile, "VideoBtn"),
// "WatchCount"), with a single check at the end.
Text* UpgradeHandler::TileText(GameObject* tile, const std::string& name) {
  GameObject* o = Child(tile, name);
  return o ? o->GetComponentInChildren<Text>(true) : nullptr;
}

Image* UpgradeHandler::TileImage(GameObject* tile) {
  GameObject* o = Child(tile, "Fish");
  return o ? o->GetComponentInChildren<Image>(true) : nullptr;
}

void UpgradeHandler::WriteWatchCount(int i) {
  GameObject* tile = Tile(i);
  Text* t = TileText(Child(tile, "VideoBtn"), "WatchCount");
  if (!t) return;
  // A negative index cannot get here, because Tile returned null for it and the text was not
  // found. With 1 video watched of 3 the label reads "1/3"; at 3 it becomes empty.
  int count = i < static_cast<int>(WatchToUnlockCountPrefStatus.size()) ? WatchToUnlockCountPrefStatus[static_cast<size_t>(i)] : 0;
  int need = i < static_cast<int>(WatchCountToUnlock.size()) ? WatchCountToUnlock[static_cast<size_t>(i)] : 0;
  t->text = count < need ? std::to_string(count) + "/" + std::to_string(need) : "";
}

// Remembers each tile's own picture so OnEnable can bring it back after the lock picture has
// covered it. It must run while the tiles still show their own pictures, or the lock would be
// remembered as the fish.
void UpgradeHandler::RebuildPictures() {
  fishImages.clear();
  for (size_t i = 0; i < upgrades.size(); ++i) {
    Image* img = TileImage(upgrades[i].get());
    // A tile without an image still gets an empty entry, which keeps indexes equal to those in
    // `upgrades`.
    fishImages.push_back(img ? Picture::Of(*img) : Picture{});
  }
}

// ---- Lifecycle -----------------------------------------------------------------------------

void UpgradeHandler::Awake() {
  Instance = this;
  LoadOwned();
  LoadCounts();
  if (!unlocked[0] && !OwnedRecordDamaged()) {
    unlocked[0] = true;
    SaveOwned(unlocked);
  }
  unlocked[0] = true;
  selectUpgrade = 0;
  for (size_t i = 0; i < upgrades.size(); ++i) {
    GameObject* tile = upgrades[i].get();
    if (!tile) continue;
    int fish = static_cast<int>(i);
    if (Text* price = TileText(tile, "FishPrice"))
      price->text = std::to_string(i < prices.size() ? prices[i] : 0);
    GameObject* video = Child(tile, "VideoBtn");
    if (video) WriteWatchCount(fish);
    if (Owned(fish)) {
      if (Text* price = TileText(tile, "FishPrice")) price->text = "Select";
      if (video) video->SetActive(false);
    }
  }
  if (Text* price = TileText(Tile(0), "FishPrice")) price->text = "Select";
  RebuildPictures();
}

void UpgradeHandler::Start() {
  if (GameObject* preview = fishPreview.get())
    for (GameObject* f : preview->transform().children())
      if (Animator* a = f->GetComponentInChildren<Animator>(true)) {
        a->SetBool("Happy", true);
        a->SetBool("Sad", false);
      }
}

void UpgradeHandler::OnEnable() {
  LevelState::isPause = true;
  // Left through the black the last time: it opens clear.
  closing_ = false;
  if (Image* b = blackScreen.get()) b->color.a = 0;
  ShowButtonsFor(selectUpgrade);
  if (Text* t = fishBuyPriceTxt.get())
    t->text = std::to_string(selectUpgrade < static_cast<int>(prices.size()) ? prices[static_cast<size_t>(selectUpgrade)] : 0);
  LoadOwned();
  if (fishImages.empty()) RebuildPictures();
  for (size_t i = 0; i < upgrades.size() && i < fishImages.size(); ++i)
    if (Image* img = TileImage(upgrades[i].get())) fishImages[i].ApplyTo(*img);
  const int avail = Settings().GetInt(GameEnums::fishesAvailable, 0);
  Image* lock = lockFish.get();
  for (size_t i = 0; i < upgrades.size(); ++i) {
    int fish = static_cast<int>(i);
    Image* img = TileImage(upgrades[i].get());
    if (!img) continue;
    const bool shown = Owned(fish) || Child(upgrades[i].get(), "VideoBtn") || fish <= avail;
    if (fish > avail && lock) Picture::Of(*lock).ApplyTo(*img);
    if ((Owned(fish) || Child(upgrades[i].get(), "VideoBtn")) && i < fishImages.size()) fishImages[i].ApplyTo(*img);
    // A locked fish is a shadow: its markings and eye stay hidden with its colour.
    for (GameObject* part : img->gameObject()->transform().children()) part->SetActive(shown);
  }
}

void UpgradeHandler::OnDisable() { LevelState::isPause = false; }

void UpgradeHandler::OnDestroy() {
  // A coin video that paid but whose 1.5 s wait the page did not live through still pays, once.
  if (pendingVideoCoins_ > 0) {
    StoreManager::PayOwed(pendingVideoCoins_, true);
    pendingVideoCoins_ = 0;
  }
  if (Instance == this) Instance = nullptr;
}

void UpgradeHandler::Update() {
  // Checked every frame, so the arrows follow selectUpgrade whichever method changed it. With 9
  // fish the next arrow goes dead at index 8.
  if (Button* b = prevBtn.get()) b->SetInteractable(selectUpgrade > 0);
  if (Button* b = nxtBtn.get()) b->SetInteractable(selectUpgrade < totalUpgrades - 1);
}

// ---- Browsing, buying, selecting -----------------------------------------------------------

void UpgradeHandler::ShowButtonsFor(int fish) {
  // Decides by ownership alone. Callers that may be showing a locked or video fish need a further
  // check, as SelectFish does for video fish and ShowBrowsed does through Buyable.
  bool owned = Owned(fish);
  if (GameObject* s = selectBtn.get()) s->SetActive(owned);
  if (GameObject* b = buyBtn.get()) b->SetActive(!owned);
}

void UpgradeHandler::Browse(int i) {
  if (GameObject* preview = fishPreview.get()) {
    const auto& fish = preview->transform().children();
    // All preview fish are hidden first so that just one remains; an index without a preview fish
    // leaves the strip empty.
    for (GameObject* f : fish) f->SetActive(false);
    if (i >= 0 && i < static_cast<int>(fish.size())) {
      GameObject* f = fish[static_cast<size_t>(i)];
      f->SetActive(true);
      if (Animator* a = f->GetComponentInChildren<Animator>(true)) a->SetBool("Happy", true);
    }
  }
  selectUpgrade = i;
  // The preview fish stand 700 apart on the strip: bring the shown one into view.
  if (GameObject* cam = upgradeCamera.get())
    PlayTween(MoveLocalTo(cam, {-700.0f * static_cast<float>(i), 0, 0}, 0.3f));
}

void UpgradeHandler::SelectFish(RectTransform* tileRect) {
  GameObject* tile = tileRect ? tileRect->gameObject() : nullptr;
  int i = TileIndex(tile);
  // Also catches a null argument, since TileIndex returns -1 for it.
  if (i < 0 || i >= totalUpgrades) return;
  if (GameObject* video = Child(tile, "VideoBtn")) {
    Browse(i);
    ShowButtonsFor(i);
    // While the video button is still showing, a tap on the tile both browses the fish and asks
    // for a video straight away. Once the button is hidden, the tap only browses.
    if (video->activeSelf()) {
      WatchToUnlock(i);
      // ShowButtonsFor has just shown the buy button for this unowned fish, but a video fish is
      // not for sale.
      if (GameObject* b = buyBtn.get()) b->SetActive(false);
    }
    return;
  }
  // A fish without a video button that lies beyond the available ones ignores the tap, so
  // selectUpgrade keeps its old value.
  if (i > Settings().GetInt(GameEnums::fishesAvailable, 0)) return;
  Browse(i);
  ShowButtonsFor(i);
  if (i != 0)
    if (Text* t = fishBuyPriceTxt.get()) t->text = std::to_string(i < static_cast<int>(prices.size()) ? prices[static_cast<size_t>(i)] : 0);
}

void UpgradeHandler::BuyChar(int /*type*/) {
  const int s = selectUpgrade;
  LevelFlow* gm = LevelFlow::Current();
  if (Owned(s)) {
    FishesHandler::selectedFish = s;
    if (gm)
      if (FishesHandler* fh = gm->CurrentFishesHandler()) fh->SetupFish();
    if (InGamePages* ui = InGamePages::Current()) ui->CloseFishSelection();
    return;
  }
  if (s == 0) {
    if (InGamePages* ui = InGamePages::Current()) ui->CloseFishSelection();
    return;
  }
  if (!Buyable(s)) return;  // locked or a video fish: not for sale
  const int price = s < static_cast<int>(prices.size()) ? prices[static_cast<size_t>(s)] : 0;
  if (StoreManager::GetCoins() < price) {
    // Nothing is bought; the player hears why and what is missing.
    const std::string msg = "Not enough coins: " + std::to_string(price - StoreManager::GetCoins()) + " more needed";
    if (AdManager* ad = AdManager::instance) ad->ShowToast(msg);
    else LogInfo("toast: " + msg);
    return;
  }
  StoreManager::DeductCoins(price);
  StartSequence(Unlock(s, 0), "Unlock");
}

bool UpgradeHandler::Buyable(int fish) const {
  if (fish <= 0 || fish >= totalUpgrades || Owned(fish)) return false;
  // Video fish are earned by videos; fish beyond the available ones are still locked.
  if (Child(Tile(fish), "VideoBtn")) return false;
  // With 3 available, fish 1 to 3 can be bought if they are unowned and have no video button; fish
  // 4 cannot.
  return fish <= Settings().GetInt(GameEnums::fishesAvailable, 0);
}

void UpgradeHandler::ShowBrowsed() {
  const int s = selectUpgrade;
  if (GameObject* preview = fishPreview.get()) {
    const auto& fish = preview->transform().children();
    if (s >= 0 && s < static_cast<int>(fish.size())) {
      // The other preview fish are left as they are, unlike in Browse, so the one being left stays
      // visible while the strip slides.
      fish[static_cast<size_t>(s)]->SetActive(true);
      if (Animator* a = fish[static_cast<size_t>(s)]->GetComponentInChildren<Animator>(true)) a->SetBool("Happy", true);
    }
  }
  // The controls follow the browsed fish, so SELECT never buys and BUY never offers a locked one.
  if (GameObject* sb = selectBtn.get()) sb->SetActive(Owned(s));
  if (GameObject* bb = buyBtn.get()) bb->SetActive(Buyable(s));
  if (Text* t = fishBuyPriceTxt.get())
    t->text = std::to_string(s >= 0 && s < static_cast<int>(prices.size()) ? prices[static_cast<size_t>(s)] : 0);
}

void UpgradeHandler::Next() {
  if (selectUpgrade < totalUpgrades - 1) ++selectUpgrade;
  // Fish 3 moves the object to local x = -2100, the same spot Browse uses, but over 1 second
  // instead of 0.3.
  if (GameObject* cam = upgradeCamera.get())
    PlayTween(MoveLocalTo(cam, {-700.0f * static_cast<float>(selectUpgrade), 0, 0}, 1.0f));
  ShowBrowsed();
}

void UpgradeHandler::Prev() {
  if (selectUpgrade > 0) --selectUpgrade;
  if (GameObject* cam = upgradeCamera.get())
    PlayTween(MoveLocalTo(cam, {-700.0f * static_cast<float>(selectUpgrade), 0, 0}, 1.0f));
  ShowBrowsed();
}

Sequence UpgradeHandler::Unlock(int i, float delay) {
  if (delay > 0) co_await Wait(delay);
  else co_await NextFrame();
  LoadOwned();
  if (i >= 0 && i < static_cast<int>(unlocked.size())) unlocked[static_cast<size_t>(i)] = true;
  SaveOwned(unlocked);
  if (ParticleSystem* fx = unlockEffect.get()) fx->Play();
  LoadCounts();
  if (LevelFlow* gm = LevelFlow::Current())
    if (FishesHandler* fh = gm->CurrentFishesHandler()) fh->SetupFish();
  ShowButtonsFor(selectUpgrade);
  GameObject* tile = Tile(i);
  if (Image* img = TileImage(tile); img && selectUpgrade >= 0 && selectUpgrade < static_cast<int>(fishImages.size()))
    fishImages[static_cast<size_t>(selectUpgrade)].ApplyTo(*img);
  if (Text* price = TileText(tile, "FishPrice")) price->text = "Select";
  if (GameObject* video = Child(tile, "VideoBtn")) {
    int count = i < static_cast<int>(WatchToUnlockCountPrefStatus.size()) ? WatchToUnlockCountPrefStatus[static_cast<size_t>(i)] : 0;
    int need = i < static_cast<int>(WatchCountToUnlock.size()) ? WatchCountToUnlock[static_cast<size_t>(i)] : 0;
    if (count < need) {
      WriteWatchCount(i);
    } else {
      if (Text* t = TileText(video, "WatchCount")) t->text = "";
      video->SetActive(false);
    }
  }
  if (GameObject* b = buyBtn.get()) b->SetActive(false);
}

// ---- Videos --------------------------------------------------------------------------------

void UpgradeHandler::WatchToUnlock(int i) {
  if (!AdManager::instance) return;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  // The callback may run after the page is destroyed, so it holds a Ref it can test instead of
  // using `this`.
  Ref<UpgradeHandler> self = this;
  ads->ShowRewardedAd([self, i](bool rewarded) {
    if (!rewarded) return;
    // A video that ends after the page is gone still counts towards its fish.
    if (UpgradeHandler* u = self.get()) {
      u->WatchToUnlockSuccess(i);
    } else if (i >= 0 && i < totalUpgrades) {
      // The counts are static and saved, so they can be updated without a page. Loading first also
      // sizes the list, which makes the index below valid.
      LoadCounts();
      ++WatchToUnlockCountPrefStatus[static_cast<size_t>(i)];
      ArrayPrefs::SetIntArray(GameEnums::WatchToUnlockCount, WatchToUnlockCountPrefStatus);
    }
  });
}

void UpgradeHandler::WatchToUnlockSuccess(int i) {
  if (i < 0 || i >= totalUpgrades) return;
  LoadCounts();
  ++WatchToUnlockCountPrefStatus[static_cast<size_t>(i)];
  ArrayPrefs::SetIntArray(GameEnums::WatchToUnlockCount, WatchToUnlockCountPrefStatus);
  LoadCounts();
  int need = i < static_cast<int>(WatchCountToUnlock.size()) ? WatchCountToUnlock[static_cast<size_t>(i)] : 0;
  // With 3 videos needed, a count going from 1 to 2 only rewrites the label as "2/3"; going from 2
  // to 3 falls through to the unlock.
  if (WatchToUnlockCountPrefStatus[static_cast<size_t>(i)] < need) {
    WriteWatchCount(i);
    return;
  }
  StartSequence(Unlock(i, 0), "Unlock");
  // Unlock waits a frame before it touches the tile, so the label and video button are cleared
  // here to change at once.
  GameObject* video = Child(Tile(i), "VideoBtn");
  if (Text* t = TileText(video, "WatchCount")) t->text = "";
  if (video) video->SetActive(false);
}

void UpgradeHandler::WatchToAddCoins(Button* btn) {
  if (!AdManager::instance) return;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  Ref<UpgradeHandler> self = this;
  Ref<Button> button = btn;
  ads->ShowRewardedAd([self, button](bool rewarded) {
    if (!rewarded) return;
    UpgradeHandler* u = self.get();
    if (!u) return;  // the page is gone: no burst, no sequence, nothing promised yet
    CoinBurst burst;
    burst.coinRef = u->coinRef;
    burst.destinatioPoint = u->destinatioPoint;
    burst.origin = CoinBurst::CanvasCentre(u->coinRef.get());
    burst.Play();
    u->pendingVideoCoins_ += u->reward;
    StoreManager::Owe(u->reward);
    u->StartSequence(u->CoinVideoCredit(), "CoinVideoCredit");
    if (u->reward >= 3000)
      if (Button* b = button.get()) b->SetInteractable(false);
  });
}

Sequence UpgradeHandler::CoinVideoCredit() {
  co_await Wait(1.5);
  int pay = reward;
  pendingVideoCoins_ -= pay;
  if (pendingVideoCoins_ < 0) pendingVideoCoins_ = 0;
  StoreManager::PayOwed(pay, true);
  if (reward < 3000) {
    reward += 1000;
    if (Text* t = videoRewardCoinsTxt.get()) t->text = std::to_string(reward);
  }
}

// ---- Other controls ------------------------------------------------------------------------

void UpgradeHandler::UnlockRandom() {
  GameObject* preview = fishPreview.get();
  if (!preview || preview->transform().children().empty()) return;
  // A surprise among the fish the player owns: a random pick must not hand out a fish that is
  // for sale or still locked.
  LoadOwned();
  std::vector<int> owned;
  const int n = std::min(static_cast<int>(preview->transform().children().size()), totalUpgrades);
  for (int i = 0; i < n; ++i)
    if (Owned(i)) owned.push_back(i);
  if (owned.empty()) return;
  const int pick = owned[static_cast<size_t>(GameRandom().Range(0, static_cast<int>(owned.size())))];
  FishesHandler::selectedFish = pick;
  Browse(pick);
  ShowBrowsed();
  if (LevelFlow* gm = LevelFlow::Current())
    if (FishesHandler* fh = gm->CurrentFishesHandler()) fh->SetupFish();
}

void UpgradeHandler::BackFromUpgrade() {
  if (InGamePages* ui = InGamePages::Current()) ui->ShowPage(4);
}

void UpgradeHandler::ShowStore() {
  if (InGamePages* ui = InGamePages::Current()) ui->OpenStore(5);
}

void UpgradeHandler::CloseMe() {
  if (closing_) return;  // a second tap during the fade closes nothing twice
  auto close = [] {
    if (InGamePages* ui = InGamePages::Current()) ui->CloseFishSelection();
  };
  Image* b = blackScreen.get();
  if (!b) {
    close();
    return;
  }
  closing_ = true;
  // The page dips to black, then gives way to the level (the black goes with the page).
  Ref<UpgradeHandler> self = this;
  PlayTween(AlphaTo(b, 1.0f, 0.1f).OnComplete([self, close] {
    if (UpgradeHandler* u = self.get()) u->closing_ = false;
    close();
  }));
}
