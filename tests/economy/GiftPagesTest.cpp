// The gift and offer pages driven the way the player and the director drive them, with a
// scripted ads service: what each grant pays, what is stored, and that a video which ends
// badly, a page closed early or a scene left during a video never pays twice or strands a page.
#include "ads/Ad_Configs.h"
#include "economy/CoinsAddedPopUp.h"
#include "economy/GiftBoxPopUp.h"
#include "economy/GiftHandler.h"
#include "economy/SplRewardHandler.h"
#include "economy/StoreHandler.h"
#include "services/StoreManager.h"
#include "economy/WatchToUnlockPopUp.h"
#include "economy/Watchvideoupgradescript.h"
#include "economy/WelcomeGiftPage.h"
#include "economy/CallbacksController.h"
#include "economy/UpgradeHandler.h"

#include <cmath>
#include <set>
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"

#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

// The fixture builds each page by hand with stand-alone objects: a holder takes the component, the
// component's fields are filled, and the holder is activated last, so the component wakes with its
// references in place. Tests then call the page's own methods, or the static openers on AdManager,
// and play the video's part through ReadyVideo and Watch. Results are read back from the stored
// settings and from the active flags of the parts.
class GiftPagesTest : public UiTestScene {
 protected:
  GoogleAdMobController_Single* adc = nullptr;

  void SetUp() override {
    UiTestScene::SetUp();
    // StoreManager and UpgradeHandler keep state that belongs to no object, so it is reset both
    // before and after each test; otherwise a purchase or a selection could carry over into the
    // next one.
    StoreManager::ResetRunState();
    UpgradeHandler::ResetRunState();
    adc = MakeAdObjects();
  }
  void TearDown() override {
    StoreManager::ResetRunState();
    UpgradeHandler::ResetRunState();
    UiTestScene::TearDown();
  }
  static int Coins() { return StoreManager::GetCoins(); }
  // Passes frames of a sixtieth of a second. The tests use it to let an ad event take effect;
  // motions and delays that last longer go through Run.
  static void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine().Frame(1.0f / 60);
  }
  // Makes a reward video ready and returns it.
  AdId ReadyVideo() {
    // Finishes the latest rewarded load, so a rewarded request must already have been made. Until
    // this is called a claim that needs a video finds none, and the tests use that for their
    // nothing-ready cases. A watched video is spent, so each further claim needs a new call.
    AdId id = ads->Latest(AdFormat::Rewarded);
    ads->CompleteLoad(id);
    Frames();
    return id;
  }
  // The reward comes before the close, and a frame then lets the page react. With earn false only
  // the close arrives, which is how a video left early looks to the page.
  void Watch(AdId v, bool earn = true) {
    if (earn) ads->EarnReward(v);
    ads->Close(v);
    Frames();
  }
  // Replaces the whole stored list instead of adding to it: Own({4}) followed by Own({4, 6})
  // leaves fish 0, 4 and 6. Fish 0 is owned in every case, and the numbers must lie in 0 to 8
  // because the index is not checked.
  static void Own(std::initializer_list<int> fish) {
    std::vector<bool> owned(9, false);
    owned[0] = true;
    for (int f : fish) owned[static_cast<size_t>(f)] = true;
    ArrayPrefs::SetBoolArray(GameEnums::charactersBought, owned);
  }
  // Reads the stored list anew on each call, so a grant shows at once. The index is unchecked and
  // must lie inside the stored list.
  static bool Owned(int fish) { return ArrayPrefs::GetBoolArray(GameEnums::charactersBought)[static_cast<size_t>(fish)]; }
  // Looks at the object's own flag, not its parents', so a part can count as active while its page
  // is hidden. An empty reference counts as inactive.
  static bool Active(const Ref<GameObject>& o) { return o.get() && o->activeSelf(); }
  static bool Active(const Ref<Button>& b) { return b.get() && b->gameObject()->activeSelf(); }

  GiftHandler* MakeGiftPage() {
    GameObject* holder = Make("Gift");
    auto* g = holder->AddComponent<GiftHandler>();
    GameObject* page = Make("Page", holder);
    g->MainObj = page;
    for (int i = 0; i < 9; ++i) g->fishes.push_back(Make("Fish" + std::to_string(i), page));
    // Only two of the nine fish are candidates, so a test can use them up with Own({2, 4}) and see
    // what the page offers instead.
    g->FishRewardIndexs = {2, 4};
    g->ClaimFreeBtn = Make("Free", page);
    g->ClaimWatchBtn = Make("Watch", page);
    for (int k = 0; k < 3; ++k) {
      g->CoinRewards.push_back(Make("Pile" + std::to_string(k), page));
      g->Particles.push_back(Make("Particle" + std::to_string(k), page));
    }
    g->CoinRewardTxt = Make("Amount", page, true)->AddComponent<Text>();
    g->TitleTxt = Make("Title", page, true)->AddComponent<Text>();
    holder->SetActive(true);
    return g;
  }

  // Buttons and particles share one index, 0 to 3, which is also the number passed to
  // ClaimBtnClick and the stored step at which that offer is on show.
  SplRewardHandler* MakeSpecialPage() {
    GameObject* holder = Make("Special");
    auto* s = holder->AddComponent<SplRewardHandler>();
    GameObject* page = Make("Page", holder);
    s->MainObj = page;
    for (int i = 0; i < 4; ++i) {
      s->SplFreeOfferBtns.push_back(Make("Offer" + std::to_string(i), page, true)->AddComponent<Button>());
      s->Particles.push_back(Make("Particle" + std::to_string(i), page));
    }
    s->BackBtn = Make("Back", page, true)->AddComponent<Button>();
    // This control lies outside the page, since it is what opens it; the ladder test checks that
    // it is switched off once all four offers are taken.
    s->SplRewardBtn = Make("OpenSpecial", nullptr, true)->AddComponent<Button>();
    holder->SetActive(true);
    return s;
  }

  // Builds what the pop-ups have in common and returns with the holder still not activated. The
  // caller must wire its own buttons and texts first and activate the holder afterwards. P needs
  // Page and PopUp fields.
  template <class P>
  P* MakePopUp(const char* name) {
    GameObject* holder = Make(name);
    auto* p = holder->AddComponent<P>();
    GameObject* page = Make("Page", holder);
    p->Page = page;
    p->PopUp = Make("PopUp", page, true);
    return p;
  }
  CoinsAddedPopUp* MakeCoinsAdded() {
    auto* c = MakePopUp<CoinsAddedPopUp>("CoinsAdded");
    c->ClaimBtn = Make("Claim", c->PopUp.get(), true);
    c->Claim2XBtn = Make("Claim2X", c->PopUp.get(), true);
    c->Desc = Make("Desc", c->PopUp.get(), true)->AddComponent<Text>();
    c->Desc->text = "Here are your coins";
    c->RewardDesc = Make("Amount", c->PopUp.get(), true)->AddComponent<Text>();
    c->gameObject()->SetActive(true);
    return c;
  }
  GiftBoxPopUp* MakeGiftBox() {
    auto* g = MakePopUp<GiftBoxPopUp>("GiftBox");
    g->ContinueBtn = Make("Continue", g->PopUp.get(), true);
    g->NoThanksBtn = Make("NoThanks", g->PopUp.get(), true);
    g->gameObject()->SetActive(true);
    return g;
  }
  // The numbers in items are fish, while the pop-up selects by position in the list: with {4, 7,
  // 6}, position 1 is fish 7. AllUpgrades and UnlockUpgradeIndexs must keep the same order for the
  // picture to match the item.
  WatchToUnlockPopUp* MakeOffer(std::vector<int> items) {
    auto* w = MakePopUp<WatchToUnlockPopUp>("WatchToUnlock");
    w->WatchTounlockPop = Make("Offer", w->PopUp.get());
    w->CongratulationsPop = Make("Congrats", w->PopUp.get());
    w->NoThanksBtn = Make("NoThanks", w->WatchTounlockPop.get(), true);
    // The label has to be the first child, because the fade test reaches it through
    // children().front().
    Make("Label", w->NoThanksBtn.get(), true)->AddComponent<Text>();
    for (int item : items) w->AllUpgrades.push_back(Make("Item" + std::to_string(item), w->PopUp.get()));
    // The move comes after the loop that reads items, which is left unspecified by it.
    w->UnlockUpgradeIndexs = std::move(items);
    w->gameObject()->SetActive(true);
    return w;
  }
  // Gives the position of the active picture in the list, not the fish number, or -1 when none is
  // active.
  static int Shown(const WatchToUnlockPopUp& w) {
    int shown = -1;
    for (size_t i = 0; i < w.AllUpgrades.size(); ++i)
      if (Active(w.AllUpgrades[i])) shown = static_cast<int>(i);
    return shown;
  }
};

// ---- Gift page ----------------------------------------------------------------------------

TEST_F(GiftPagesTest, GiftPageGivesFreeCoinsOnceThenAFishAndCoinsForVideosInTurn) {
  // The stored kind goes 0, 1, 2, 1 through this test: free coins once, then a fish and coins in
  // turn. The video made ready here is not used by the free claim, so it is still there for the
  // fish.
  GiftHandler* g = MakeGiftPage();
  AdId v = ReadyVideo();

  g->Open();
  EXPECT_TRUE(Active(g->ClaimFreeBtn));
  EXPECT_FALSE(Active(g->ClaimWatchBtn));
  EXPECT_EQ(g->CoinRewardTxt->text, "500 Coins");
  EXPECT_EQ(g->TitleTxt->text, "GET FREE COINS");
  g->ClaimBtnClick();
  // The page stays open for about a second after a grant, so a second tap can still reach it. It
  // must leave the total at 500 and the stored kind at 1.
  g->ClaimBtnClick();  // a double tap pays once
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(Settings().GetInt("GiftRewardIndex"), 1);
  Run(1.2f);
  EXPECT_FALSE(g->IsOpen()) << "the page closes a second after the grant";

  g->Open();
  EXPECT_TRUE(Active(g->ClaimWatchBtn));
  EXPECT_FALSE(Active(g->ClaimFreeBtn));
  EXPECT_EQ(g->TitleTxt->text, "GET A SPECIAL FISH");
  EXPECT_TRUE(Active(g->fishes[2])) << "the first candidate not owned";
  // Calling the method directly goes round the hidden button, so the page itself has to refuse a
  // free claim while the gift costs a video.
  g->ClaimBtnClick();  // the free claim is not on offer
  EXPECT_FALSE(Owned(2));
  g->ClaimWatchBtnClick();
  Watch(v);
  EXPECT_TRUE(Owned(2));
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(Settings().GetInt("GiftRewardIndex"), 2);
  Run(1.2f);

  g->Open();
  EXPECT_EQ(g->TitleTxt->text, "GET FREE COINS");
  // The amount is drawn when the page opens, so it is read from the page before the claim and the
  // payment is compared with that same number.
  const int amount = g->CoinRewardValue;
  EXPECT_EQ(g->CoinRewardTxt->text, std::to_string(amount) + " Coins");
  v = ReadyVideo();
  g->ClaimWatchBtnClick();
  Watch(v);
  EXPECT_EQ(Coins(), 500 + amount);
  EXPECT_EQ(Settings().GetInt("GiftRewardIndex"), 1) << "after coins, a fish again";
  Run(1.2f);
  g->Open();
  EXPECT_TRUE(Active(g->fishes[4])) << "fish 2 is owned now: the next candidate";
}

TEST_F(GiftPagesTest, CoinGiftsAreOneThousandToTwoThousandInHundredsAndAllFishOwnedGivesCoins) {
  Own({2, 4});
  GiftHandler* g = MakeGiftPage();
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    // Alternates between a stored fish gift and a stored coin gift. Both must end as kind 2 here,
    // since neither candidate fish is left to give.
    Settings().SetInt("GiftRewardIndex", i % 2 ? 1 : 2);
    g->Open();
    EXPECT_EQ(g->RewardIndex, 2) << "a fish gift with every candidate owned is coins";
    EXPECT_EQ(g->CoinRewardValue % 100, 0);
    EXPECT_GE(g->CoinRewardValue, 1000);
    EXPECT_LE(g->CoinRewardValue, 2000);
    EXPECT_GE(g->coinRewardIndex, 0);
    EXPECT_LT(g->coinRewardIndex, 3);
    EXPECT_TRUE(Active(g->CoinRewards[static_cast<size_t>(g->coinRewardIndex)]));
    seen.insert(g->CoinRewardValue);
  }
  // From 1000 to 2000 in hundreds there are 11 amounts. If the draw is even, one given amount is
  // missed in 200 openings with a chance of (10/11)^200, about 5 in a billion, so the check does
  // not depend on luck.
  EXPECT_EQ(seen.size(), 11u);
  // A coins grant in place of a fish advances from coins: the next kind is a fish again, so a
  // fish bought back into reach is offered at once.
  Settings().SetInt("GiftRewardIndex", 1);
  g->Open();
  // Grants directly, without a video. The 200 openings above paid nothing, so the balance equals
  // this one amount. Stored kind 1 was turned into 2, and the step after 2 is 1; stepping from the
  // stored 1 would have given 2.
  g->RewardSuccessCall();
  EXPECT_EQ(Coins(), g->CoinRewardValue);
  EXPECT_EQ(Settings().GetInt("GiftRewardIndex"), 1);
  // A damaged stored kind still offers something to take.
  Settings().SetInt("GiftRewardIndex", 17);
  g->Open();
  EXPECT_TRUE(Active(g->ClaimWatchBtn));
}

// ---- Special rewards ---------------------------------------------------------------------

TEST_F(GiftPagesTest, SpecialRewardsLadderPaysEachOfferOnceThenDisablesItsControl) {
  SplRewardHandler* s = MakeSpecialPage();
  // Running totals, not single payments: the offers add 1000, 1500, nothing and 3000. The third
  // leaves the coins at 2500 because it gives fish 8.
  const int expected[] = {1000, 2500, 2500, 5500};
  for (int step = 0; step < 4; ++step) {
    s->Open();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Active(s->SplFreeOfferBtns[static_cast<size_t>(i)]), i == step) << step;
    // Tries the offer after the one on show. In the last round that is number 4, past the end of
    // the four buttons, so an index out of range must be ignored as well.
    s->ClaimBtnClick(step == 0 ? 1 : step + 1);  // not the offer on show: nothing
    EXPECT_TRUE(Active(s->SplFreeOfferBtns[static_cast<size_t>(step)]));
    AdId v = ReadyVideo();
    s->ClaimBtnClick(step);
    // Checked before the video ends: the offer is hidden and the way back is locked as soon as the
    // video starts, so the player can neither claim twice nor leave the page midway.
    EXPECT_FALSE(Active(s->SplFreeOfferBtns[static_cast<size_t>(step)]));
    EXPECT_FALSE(s->BackBtn->interactable);
    Watch(v);
    EXPECT_EQ(Coins(), expected[step]) << step;
    EXPECT_EQ(Settings().GetInt("SplRewardHandlerStatus"), step + 1);
    Run(2.2f);  // the page reopens on the next offer
    EXPECT_TRUE(s->BackBtn->interactable);
  }
  EXPECT_TRUE(Owned(8));
  s->Open();
  for (auto& b : s->SplFreeOfferBtns) EXPECT_FALSE(Active(b));
  EXPECT_FALSE(s->SplRewardBtn->interactable);
}

// Step 2 is the fish offer. With fish 8 already owned, opening the page is enough to move the
// stored step to 3; no claim is needed.
TEST_F(GiftPagesTest, SpecialFishAlreadyOwnedSkipsToTheLastOffer) {
  Own({8});
  Settings().SetInt("SplRewardHandlerStatus", 2);
  SplRewardHandler* s = MakeSpecialPage();
  s->Open();
  EXPECT_EQ(Settings().GetInt("SplRewardHandlerStatus"), 3);
  EXPECT_TRUE(Active(s->SplFreeOfferBtns[3]));
  EXPECT_FALSE(Active(s->SplFreeOfferBtns[2]));
}

TEST_F(GiftPagesTest, SpecialOfferComesBackWhenNoVideoPlaysOrItEndsWithoutAReward) {
  SplRewardHandler* s = MakeSpecialPage();
  s->Open();
  s->ClaimBtnClick(0);  // nothing ready
  EXPECT_TRUE(Active(s->SplFreeOfferBtns[0]));
  EXPECT_TRUE(s->BackBtn->interactable);

  AdId v = ReadyVideo();
  s->ClaimBtnClick(0);
  EXPECT_FALSE(Active(s->SplFreeOfferBtns[0]));
  // A second passes with the video still open, to show that the offer returns because the video
  // ended and not because some time went by.
  Run(1.0f);
  EXPECT_FALSE(Active(s->SplFreeOfferBtns[0])) << "hidden while the video plays";
  Watch(v, false);  // closed early
  Run(0.5f);
  EXPECT_TRUE(Active(s->SplFreeOfferBtns[0]));
  EXPECT_TRUE(s->BackBtn->interactable);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(Settings().GetInt("SplRewardHandlerStatus"), 0);

  // And it can be taken again.
  v = ReadyVideo();
  s->ClaimBtnClick(0);
  // The failed attempt left the stored step at 0, so this is still the first offer and pays its
  // full 1000.
  Watch(v);
  EXPECT_EQ(Coins(), 1000);
}

// ---- Gift box and coins-added pop-up -----------------------------------------------------

TEST_F(GiftPagesTest, GiftBoxOpensTheCoinsPopUpWhoseClaimsPayTheAmountOrTwiceIt) {
  AdManager::instance->Config().GiftBoxCoinsList = {1300, 1500};
  // Any extra reward is added to the amount the pop-up offers, so it is set to 0 here to keep that
  // amount equal to an entry of the list.
  AdManager::instance->RewardToWatchAnotherVideo = 0;
  GiftBoxPopUp* box = MakeGiftBox();
  CoinsAddedPopUp* coins = MakeCoinsAdded();
  EXPECT_FALSE(box->IsOpen());
  EXPECT_FALSE(coins->IsOpen());

  for (bool twice : {false, true}) {
    const int before = Coins();
    // The opener is checked before it is called, since it is set only once a gift box exists in
    // the scene.
    ASSERT_TRUE(AdManager::GiftBoxOpener && AdManager::GiftBoxOpener());
    EXPECT_TRUE(box->IsOpen());
    box->ContinueBtnClick();  // no video ready: nothing changes
    EXPECT_TRUE(box->IsOpen());
    AdId v = ReadyVideo();
    box->ContinueBtnClick();
    Watch(v);
    // One video closes the box and opens the coins pop-up within the frame that Watch runs, so
    // there is no wait between these checks.
    EXPECT_FALSE(box->IsOpen());
    ASSERT_TRUE(coins->IsOpen());
    EXPECT_EQ(coins->Desc->text, "Claim your gift.");
    const int offered = coins->gotCoins;
    EXPECT_TRUE(offered == 1300 || offered == 1500) << offered;
    EXPECT_EQ(coins->RewardDesc->text, std::to_string(offered));
    // For an offer of 1300 the plain claim pays 1300 and the video claim 2600; the toast must name
    // the paid sum, not the offered one.
    const int paid = twice ? 2 * offered : offered;
    if (twice) {
      v = ReadyVideo();
      coins->Claim2XBtnClick();
      Watch(v);
      coins->ClaimBtnClick();  // tapped while it closes: nothing more
      // After the doubled claim the pop-up takes a moment to close, which is why the plain claim
      // above can still arrive. In the other branch it is closed at once and needs no wait.
      Run(0.6f);
    } else {
      coins->ClaimBtnClick();
      coins->ClaimBtnClick();
    }
    EXPECT_FALSE(coins->IsOpen());
    EXPECT_EQ(Coins(), before + paid);
    EXPECT_EQ(AdManager::instance->lastToast, std::to_string(paid) + " coins added successfully");
  }
}

// The first half opens with 200 and an extra 50, so the plain claim pays 250. The video started
// before that claim then earns its reward, and the balance must stay at 250: one opening pays
// once, whichever claim comes first.
TEST_F(GiftPagesTest, CoinsPopUpAddsTheExtraRewardAndAVideoAfterThePlainClaimPaysNothing) {
  AdManager::instance->RewardToWatchAnotherVideo = 50;
  CoinsAddedPopUp* coins = MakeCoinsAdded();
  AdId v = ReadyVideo();
  coins->Open(200, AdManager::RewardDescType::WatchVideo);
  EXPECT_EQ(coins->RewardDesc->text, "250") << "the pop-up shows what its claim pays";
  coins->Claim2XBtnClick();
  coins->ClaimBtnClick();  // headless the plain claim can come while the video plays
  EXPECT_EQ(Coins(), 250);
  Watch(v);
  EXPECT_EQ(Coins(), 250);
  // A late grant for an earlier opening does not pay the new amount.
  v = ReadyVideo();
  coins->Open(300, AdManager::RewardDescType::Sharing);
  coins->Claim2XBtnClick();
  // Opening again for 400 replaces the 300 whose video is still playing. The grant belongs to the
  // earlier opening, so it neither pays nor closes the new one.
  coins->Open(400, AdManager::RewardDescType::Rating);
  Watch(v);
  EXPECT_EQ(Coins(), 250);
  EXPECT_TRUE(coins->IsOpen());
}

TEST_F(GiftPagesTest, CoinsPopUpTextsByKind) {
  using T = AdManager::RewardDescType;
  CoinsAddedPopUp* coins = MakeCoinsAdded();
  const std::pair<T, const char*> table[] = {
      {T::WelcomeGift, "Here are your coins"}, {T::WatchVideo, "Thank you for Watching!"},
      {T::Sharing, "Thank you for Sharing!"},  {T::Rating, "Thank you for Rating!"},
      {T::Notification, ""},                   {T::Gift, "Claim your gift."},
      {T::Other, ""},
  };
  for (auto& [kind, desc] : table) {
    // The text is put back before each kind, so the rows that expect an empty text prove that it
    // was cleared and did not just stay empty from the row before.
    coins->Desc->text = "Here are your coins";
    coins->Open(10, kind);
    EXPECT_EQ(coins->Desc->text, desc) << static_cast<int>(kind);
  }
}

TEST_F(GiftPagesTest, GiftBoxWithNoAmountsDoesNotOpenAndLeavingDuringItsVideoPaysNothing) {
  AdManager::instance->Config().GiftBoxCoinsList.clear();
  GiftBoxPopUp* box = MakeGiftBox();
  CoinsAddedPopUp* coins = MakeCoinsAdded();
  // An empty list leaves no amount to draw, so the opener answers false and the box stays closed.
  EXPECT_FALSE(AdManager::GiftBoxOpener());
  EXPECT_FALSE(box->IsOpen());

  AdManager::instance->Config().GiftBoxCoinsList = {1300};
  ASSERT_TRUE(AdManager::GiftBoxOpener());
  AdId v = ReadyVideo();
  box->ContinueBtnClick();
  engine().Destroy(box->gameObject());
  engine().Destroy(coins->gameObject());
  // The frame lets the destruction take effect before the reward arrives, so the grant finds both
  // pages gone.
  Frames();
  Watch(v);
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(AdManager::GiftBoxOpener()) << "no gift box in the next scene yet";
}

// Each pop-up is opened, closed a tenth of a second into its motion and opened again. The first
// motion must not go on pulling at the panel, which has to end at its resting place.
TEST_F(GiftPagesTest, PopUpsOpenedTwiceOrClosedWhileSlidingInSettleAndPayNothingOnTheirOwn) {
  AdManager::instance->Config().GiftBoxCoinsList = {1300};
  GiftBoxPopUp* box = MakeGiftBox();
  CoinsAddedPopUp* coins = MakeCoinsAdded();
  WatchToUnlockPopUp* offer = MakeOffer({4, 7});
  box->Open();
  box->Open();
  coins->Open(100, AdManager::RewardDescType::Gift);
  offer->Open();
  Run(0.1f);
  box->Close();
  coins->Close();
  offer->Close();
  coins->ClaimBtnClick();  // closed: nothing to claim
  Time().timeScale = 0;    // the pause page: the motion runs in real time
  box->Open();
  coins->Open(100, AdManager::RewardDescType::Gift);
  offer->Open();
  Run(3.0f);
  Time().timeScale = 1;
  // The coins panel rests at a height of -20 and the other two at 0, each within one unit.
  for (GameObject* panel : {box->PopUp.get(), coins->PopUp.get(), offer->PopUp.get()})
    EXPECT_LT(std::abs(panel->transform().localPosition().y - (panel == coins->PopUp.get() ? -20.0f : 0.0f)), 1.0f)
        << panel->name;
  EXPECT_NEAR(coins->ClaimBtn->transform().localScale().x, 1.0f, 1e-3);
  EXPECT_EQ(Coins(), 0);
}

// ---- Watch-to-unlock offer ---------------------------------------------------------------

TEST_F(GiftPagesTest, UnlockOfferWalksItsListCyclicallyAndSkipsUnlockedItems) {
  // Each opening starts from the position after the stored one and wraps at the end: 0, 1, 2, then
  // 0 again. Close does not move the stored position, so the next opening goes on from the item
  // last shown.
  WatchToUnlockPopUp* w = MakeOffer({4, 7, 6});
  for (int expected : {0, 1, 2, 0}) {
    ASSERT_TRUE(AdManager::WatchToUnlockOpener());
    EXPECT_EQ(w->SelectedUpgradeIndex, expected);
    EXPECT_EQ(Shown(*w), expected);
    EXPECT_TRUE(Active(w->WatchTounlockPop));
    EXPECT_FALSE(Active(w->CongratulationsPop));
    EXPECT_EQ(Settings().GetInt("CurrentUpgradeIndex"), expected);
    w->Close();
  }
  Settings().SetInt("Sportbike_7", 1);
  // The search starts at position 1, which is fish 7 and now unlocked, so it moves on to position
  // 2.
  Settings().SetInt("CurrentUpgradeIndex", 0);
  w->Open();
  EXPECT_EQ(w->SelectedUpgradeIndex, 2);
  EXPECT_EQ(Settings().GetInt("CurrentUpgradeIndex"), 2);
  // The fish collection's own purchases count as unlocked too.
  w->Close();
  // From stored position 2 the search wraps to 0 (fish 4, owned), passes 1 (fish 7, unlocked) and
  // comes back to 2, so the item shown last can be offered again when it is the only one left.
  Own({4});
  w->Open();
  EXPECT_EQ(w->SelectedUpgradeIndex, 2) << "4 owned, 7 unlocked: 6 again";
  w->Close();
  // Own replaces the list, so fish 7 is not in the collection here; it is ruled out by its own
  // stored flag alone.
  Own({4, 6});
  EXPECT_FALSE(AdManager::WatchToUnlockOpener()) << "nothing left to offer";
  EXPECT_FALSE(w->IsOpen());
}

TEST_F(GiftPagesTest, UnlockOfferVideoStoresTheItemAndShowsTheCongratulations) {
  WatchToUnlockPopUp* w = MakeOffer({4, 7, 6});
  // A stored 0 means that position 0 was shown last, so the offer moves on to 1. With nothing
  // stored the first offer is position 0, as the cyclic test shows.
  Settings().SetInt("CurrentUpgradeIndex", 0);
  w->Open();
  ASSERT_EQ(w->SelectedUpgradeIndex, 1);
  Text* label = w->NoThanksBtn->transform().children().front()->GetComponent<Text>();
  EXPECT_EQ(label->color.a, 0.0f);
  Run(4.2f);
  EXPECT_NEAR(label->color.a, 1.0f, 1e-3) << "the decline text fades in from 2 s to 4 s";
  w->WatchToUnlockBtnClick();  // nothing ready: unchanged
  EXPECT_TRUE(Active(w->WatchTounlockPop));
  AdId v = ReadyVideo();
  w->WatchToUnlockBtnClick();
  Watch(v);
  // The unlock is written in two places, the item's own flag and the fish collection, and the
  // checks here cover both.
  EXPECT_EQ(Settings().GetInt("Sportbike_7"), 1);
  EXPECT_EQ(Settings().GetInt("UpgradeSingleItemWatch"), 1);
  EXPECT_TRUE(Owned(7)) << "the unlocked fish joins the collection";
  EXPECT_TRUE(Active(w->CongratulationsPop));
  EXPECT_FALSE(Active(w->WatchTounlockPop));
  EXPECT_EQ(Shown(*w), 1);
  w->ContinueBtnClick();
  EXPECT_FALSE(w->IsOpen());
  // Later openings in this scene show the congratulations again, even with all unlocked.
  Own({4, 6, 7});
  w->Open();
  EXPECT_TRUE(Active(w->CongratulationsPop));
  EXPECT_EQ(Shown(*w), 1);
}

TEST_F(GiftPagesTest, WatchVideoUpgradeOfferAlwaysDeclines) {
  GameObject* o = Make("WatchVideoUpgrade");
  o->AddComponent<Watchvideoupgradescript>();
  o->SetActive(true);
  ASSERT_TRUE(AdManager::WatchVideoUpgradeOpener);
  EXPECT_FALSE(AdManager::WatchVideoUpgradeOpener(3));
  AdManager::instance->Config().Watchvideoupgradelevelcomplete = {3};
  // The level is on the configured list, yet the offer declines, so the callback must still run,
  // and just once, for whatever waits on it to go on.
  int called = 0;
  AdManager::instance->CheckUpgradeUnlockPopup(3, [&] { ++called; });
  EXPECT_EQ(called, 1);
}

// ---- Free coins and welcome gift ---------------------------------------------------------

TEST_F(GiftPagesTest, FreeCoinsPagePaysFiveHundredForEveryCompletedVideo) {
  GameObject* holder = Make("FreeCoins");
  auto* s = holder->AddComponent<StoreHandler>();
  // The page object is made active on purpose: the handler has to hide it by itself when it wakes.
  s->MainObj = Make("Page", holder, true);
  holder->SetActive(true);
  EXPECT_FALSE(s->MainObj->activeSelf());
  s->Open();
  for (int i = 1; i <= 3; ++i) {
    AdId v = ReadyVideo();
    s->RewardBtnClick();
    Watch(v);
    EXPECT_EQ(Coins(), 500 * i);
  }
  AdId v = ReadyVideo();
  s->RewardBtnClick();
  Watch(v, false);
  EXPECT_EQ(Coins(), 1500) << "a video closed early pays nothing";
  s->RewardBtnClick();  // nothing ready yet
  EXPECT_EQ(Coins(), 1500);
  s->BackBtnClick();
  EXPECT_FALSE(s->MainObj->activeSelf());
}

TEST_F(GiftPagesTest, WelcomeGiftLeavesTheBalanceAndClosesOnce) {
  // A reward is configured so that a claim which did pay would show up as 500; the balance must
  // stay at 0 all the same.
  AdManager::instance->WelcomeGiftReward = 500;
  GameObject* cb = Make("Callbacks");
  cb->AddComponent<CallbacksController>();
  cb->SetActive(true);
  auto* w = MakePopUp<WelcomeGiftPage>("Welcome");
  w->ClaimBtn = Make("Claim", w->PopUp.get(), true)->AddComponent<Button>();
  w->gameObject()->SetActive(true);
  w->Open();
  EXPECT_TRUE(w->IsOpen());
  w->claimBtnClick();
  w->claimBtnClick();
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(w->IsOpen());
  EXPECT_FALSE(w->ClaimBtn->interactable);
  EXPECT_EQ(Settings().GetInt(WelcomeGiftPage::kGivenKey, 0), 1) << "given once";
}

}  // namespace
