// The chest page on a small scene of its own: key sets, prizes, the delayed credit and the
// three key videos.
#include "economy/ChestHandler.h"

#include <set>

#include "../ui/UiTestScene.h"
#include "services/StoreManager.h"
#include "game/GameEnums.h"

using namespace pf;

namespace {

// Fixture that builds the chest page by hand: five chests with the children the handler works on,
// three key pictures, the video offer and the coin counter. The page starts inactive, so each test
// must call Open before it taps anything.
class ChestHandlerTest : public UiTestScene {
 protected:
  ChestHandler* h = nullptr;
  GoogleAdMobController_Single* adc = nullptr;
  std::vector<Button*> chest;

  void SetUp() override {
    UiTestScene::SetUp();
    // Coins and run state are reached through static calls and outlive a fixture, so they are
    // reset here and again in TearDown; otherwise one test's prizes would add to the next one's
    // balance.
    StoreManager::ResetRunState();
    adc = MakeAdObjects();
    GameObject* holder = Make("Chests");
    h = holder->AddComponent<ChestHandler>();
    GameObject* page = Make("Page", holder);
    h->Page = page;
    GameObject* grid = Make("ChestGrid", page, true);
    h->chestGrid = grid;
    for (int i = 0; i < 5; ++i) {
      GameObject* c = Make("Chest" + std::to_string(i), grid, true);
      c->AddComponent<RectTransform>();
      chest.push_back(c->AddComponent<Button>());
      // The child names must stay exactly as written: Shown and Prize look them up by name.
      Make("Chest selection", c, true);
      Make("Chest icon", c, true);
      Make("coin icon", c, true);
      Make("prizeTxt", c, true)->AddComponent<Text>();
    }
    for (int k = 0; k < 3; ++k) h->keys.push_back(Make("Key" + std::to_string(k), page, true)->AddComponent<Image>());
    h->toHide = Make("TapHint", page, true);
    h->backBtn = Make("BackBtn", page, true);
    h->watchVideoForKeys = Make("Watch", page);
    h->rewardTxt = Make("RewardTxt", page, true)->AddComponent<Text>();
    GameObject* layer = Make("CoinLayer", page, true);
    layer->AddComponent<RectTransform>();
    h->coinRef = Make("CoinRef", layer);
    h->coinRef->AddComponent<RectTransform>();
    h->coinRef->AddComponent<Image>();
    h->destinatioPoint = Make("Counter", page, true);
    h->destinatioPoint->AddComponent<RectTransform>();
    // The holder is activated only after every field is wired, so the handler never runs with half
    // its references set.
    holder->SetActive(true);
    // Three keys is the least that lets Open show the page; with two it stays shut.
    Settings().SetInt(GameEnums::keysCollected, 3);
  }
  void TearDown() override {
    StoreManager::ResetRunState();
    UiTestScene::TearDown();
  }
  // Valid only for a chest that has been opened: std::stoi throws on an empty label.
  static int Prize(Button* c) { return std::stoi(c->gameObject()->transform().Find("prizeTxt")->GetComponent<Text>()->text); }
  static bool Shown(Button* c, const char* part) { return c->gameObject()->transform().Find(part)->activeSelf(); }
  // Plays one rewarded video from load to close. The reward is earned before the close, and a
  // frame runs after the load and after the close so that callers check a settled page.
  void WatchKeyVideo() {
    AdId v = ads->Latest(AdFormat::Rewarded);
    ads->CompleteLoad(v);
    engine().Frame(1.0f / 60);
    h->WatchVideoToGetKeys();
    ads->EarnReward(v);
    ads->Close(v);
    engine().Frame(1.0f / 60);
  }
};

TEST_F(ChestHandlerTest, TheFirstChestSpendsTheKeysAtOnceAndItsPrizeIsCreditedTwoSecondsLater) {
  h->Open();
  ASSERT_TRUE(h->Page->activeSelf());
  EXPECT_TRUE(h->toHide->activeSelf());
  EXPECT_FALSE(h->backBtn->activeSelf());
  EXPECT_TRUE(IsTweening(chest[0]->gameObject())) << "closed chests pulse";

  h->OpenChest(chest[2]);
  EXPECT_EQ(Settings().GetInt(GameEnums::keysCollected), 0) << "spent before any prize is credited";
  EXPECT_EQ(StoreManager::GetCoins(), 0);
  EXPECT_FALSE(h->toHide->activeSelf());
  EXPECT_FALSE(chest[2]->IsInteractable());
  EXPECT_TRUE(chest[0]->IsInteractable());
  EXPECT_TRUE(Shown(chest[2], "coin icon"));
  EXPECT_FALSE(Shown(chest[2], "Chest icon"));
  EXPECT_TRUE(Shown(chest[2], "Chest selection"));
  EXPECT_EQ(h->randChest, 2);
  // Read before the credit lands, to compare with the balance two seconds later.
  const int prize = Prize(chest[2]);
  EXPECT_EQ(h->rewardTxt->text, std::to_string(prize));
  h->OpenChest(chest[2]);  // an opened chest opens nothing
  EXPECT_EQ(h->chestsOpen, 1);

  // 1.9 s and then 0.2 s more bracket the two-second delay: nothing is paid at 1.9, everything at
  // 2.1.
  Run(1.9f);
  EXPECT_EQ(StoreManager::GetCoins(), 0);
  EXPECT_FLOAT_EQ(h->keys[0]->gameObject()->transform().localScale().x, 0.0f) << "first key picture shrunk";
  EXPECT_FLOAT_EQ(h->keys[1]->gameObject()->transform().localScale().x, 1.0f);
  Run(0.2f);
  EXPECT_EQ(StoreManager::GetCoins(), prize);
  EXPECT_TRUE(h->backBtn->activeSelf());
  EXPECT_FALSE(h->watchVideoForKeys->activeSelf()) << "no offer before the set's third chest";
}

TEST_F(ChestHandlerTest, ThreeChestsPerKeySetAndThreeKeyVideosAtMost) {
  h->Open();
  int paid = 0;
  // Set 0 uses the stored keys and sets 1 to 3 the videos, so the loop opens 4 x 3 = 12 chests.
  for (int set = 0; set < 4; ++set) {
    SCOPED_TRACE("key set " + std::to_string(set));
    for (Button* c : chest) {
      EXPECT_TRUE(c->IsInteractable());
      EXPECT_TRUE(Shown(c, "Chest icon"));
    }
    for (int i : {0, 3, 4}) {
      h->OpenChest(chest[i]);
      paid += Prize(chest[i]);
    }
    // Chests 1 and 2 were never opened in this set, yet they must be locked too.
    for (Button* c : chest) EXPECT_FALSE(c->IsInteractable()) << "the set is spent";
    h->OpenChest(chest[1]);
    EXPECT_EQ(h->chestsOpen, 3);
    Run(2.1f);
    // The balance is not cleared between sets, so paid runs on across all of them.
    EXPECT_EQ(StoreManager::GetCoins(), paid);
    // The offer follows sets 0, 1 and 2; after set 3 the three videos are used up.
    EXPECT_EQ(h->watchVideoForKeys->activeSelf(), set < 3);
    if (set == 3) break;
    WatchKeyVideo();
    EXPECT_EQ(h->views, set + 1);
    EXPECT_FALSE(h->watchVideoForKeys->activeSelf());
    for (const Ref<Image>& k : h->keys) EXPECT_FLOAT_EQ(k->gameObject()->transform().localScale().x, 1.0f);
  }
  // The fourth set had no offer: a stray video grant gives no fifth set.
  WatchKeyVideo();
  EXPECT_EQ(h->views, 3);
  EXPECT_EQ(h->chestsOpen, 3);
}

TEST_F(ChestHandlerTest, PrizesAreTensFromOneHundredToFourHundredNinety) {
  std::set<int> seen;
  for (int i = 0; i < 4000; ++i) {
    int p = ChestHandler::DrawPrize();
    ASSERT_EQ(p % 10, 0) << p;
    ASSERT_GE(p, 100);
    ASSERT_LE(p, 490);
    seen.insert(p);
  }
  // From 100 to 490 in tens is (490 - 100) / 10 + 1 = 40 values. 4000 draws give about 100 for
  // each if they are even, so a missing value points to the range, not to luck.
  EXPECT_EQ(seen.size(), 40u);
}

TEST_F(ChestHandlerTest, NoChestsWithoutThreeKeysAndOpenRandomChestSpendsAKeyLikeATap) {
  Settings().SetInt(GameEnums::keysCollected, 2);
  h->Open();
  EXPECT_FALSE(h->Page->activeSelf()) << "a stale chest button opens nothing";

  Settings().SetInt(GameEnums::keysCollected, 3);
  h->Open();
  h->OpenChest(chest[1]);
  h->OpenRandomChest();  // the tapped chest is open: the first closed one instead
  EXPECT_FALSE(chest[0]->IsInteractable());
  EXPECT_EQ(h->chestsOpen, 2);
  // Chests 0 and 1 are open now, so this takes chest 2; the total below therefore adds up chests 0
  // to 2.
  h->OpenRandomChest();
  EXPECT_EQ(h->chestsOpen, 3);
  h->OpenRandomChest();  // the set is spent: no free prize
  EXPECT_EQ(h->chestsOpen, 3);
  Run(2.1f);
  const int total = Prize(chest[0]) + Prize(chest[1]) + Prize(chest[2]);
  EXPECT_EQ(StoreManager::GetCoins(), total);
  EXPECT_EQ(h->rewardTxt->text, std::to_string(total)) << "the page shows the total, not the last prize";

  // Beginning a set again (the video path) closes every chest and brings the keys back; the
  // page's total is still this visit's.
  h->InitChests();
  for (Button* c : chest) EXPECT_TRUE(c->IsInteractable());
  EXPECT_EQ(h->rewardTxt->text, std::to_string(total));
  h->ShowLC();
  EXPECT_FALSE(h->Page->activeSelf());
}

}  // namespace
