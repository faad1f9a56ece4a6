/*
 * Checks the controller that holds three interstitials and three banners, and the configuration
 * record that paces the adverts. The controller is built with recognisable unit names, and the
 * fake ads service records its calls as text, so the tests count requests by matching that text.
 * The record is looked at in three states: newly created, after InitValues, and as loaded from the
 * shipped JSON asset. A damaged copy of that asset must be refused by the loader.
 */
#include <fstream>
#include <sstream>

#include "ads/Ad_Configs.h"
#include "ads/GoogleAdMobController.h"
#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

class VariantTest : public UiTestScene {
 protected:
  GoogleAdMobController* c = nullptr;
  void Build(bool testAds) {
    GameObject* g = Make("Variant");
    c = g->AddComponent<GoogleAdMobController>();
    c->interstitialAd_1_ID = "i1";
    c->interstitialAd_2_ID = "i2";
    c->interstitialAd_3_ID = "i3";
    c->Right_bannerAd_1_ID = "b1";
    c->Right_bannerAd_2_ID = "b2";
    c->Right_bannerAd_3_ID = "b3";
    c->_rewarded_VideoAd_ID = "r";
    c->_testInterstitialAd_1_ID = "ti1";
    c->_testInterstitialAd_2_ID = "ti2";
    c->_testInterstitialAd_3_ID = "ti3";
    c->_testBannerAd_ID = "tb";
    c->_testRewardedAd_ID = "tr";
    c->_TestADs = testAds;
    // The unit names and the test switch must be set before activation, because the controller
    // sends its first requests with them from here on.
    g->SetActive(true);
    engine().Frame(1.0f / 60);
  }
};

TEST_F(VariantTest, ThreeInterstitialsShowInOrderAndClosingOneRequestsTheMissing) {
  Build(false);
  EXPECT_EQ(ads->CountCalls("load interstitial"), 3);
  EXPECT_EQ(ads->CountCalls("create banner"), 3) << "three bottom banners at once";
  // Only the second and third units fill.
  AdId i3 = ads->Latest(AdFormat::Interstitial);
  // Ids count upwards in request order, so with i3 as the latest interstitial, i3 - 1 is the
  // second unit. Completing the third before the second shows that the order of filling does not
  // decide which is shown.
  ads->CompleteLoad(i3);
  ads->CompleteLoad(i3 - 1);
  engine().Frame(1.0f / 60);
  c->ShowInterstitialAd();
  EXPECT_TRUE(ads->IsShowing(i3 - 1)) << "the first showable in order 1, 2, 3";
  ads->ClearCalls();
  ads->Close(i3 - 1);
  engine().Frame(1.0f / 60);
  EXPECT_EQ(ads->CountCalls("load interstitial i2"), 1) << "the closed one is asked for again";
  EXPECT_EQ(ads->CountCalls("load interstitial i1"), 0) << "the first is still loading";
  EXPECT_EQ(ads->CountCalls("load interstitial i3"), 0) << "the third is still held";
  c->Right_HideBanner();
  for (AdId v : c->Right_bannerViews) EXPECT_FALSE(ads->IsBannerVisible(v));
}

TEST_F(VariantTest, TestSwitchAsksForTheTestUnitsEverywhere) {
  Build(true);
  EXPECT_EQ(ads->CountCalls("load interstitial ti"), 3);
  // A live request would read "load interstitial i1", while a test request reads "load
  // interstitial ti1" and does not contain this text, so 0 means no live unit was asked for.
  EXPECT_EQ(ads->CountCalls("load interstitial i"), 0);
  EXPECT_EQ(ads->CountCalls("create banner tb"), 3);
  EXPECT_EQ(ads->CountCalls("load rewarded tr"), 1);
  int calls = 0;
  c->ShowRewardedAd([&](bool) { ++calls; });
  // Without a loaded advert the request ends in a log message and the callback is not run.
  EXPECT_EQ(calls, 0);
  EXPECT_NE(LogHistory().find("Rewarded ad is not ready yet."), std::string::npos);
}

class RecordTest : public UiTestScene {};

TEST_F(RecordTest, FreshResetAndDesignedValues) {
  GameObject* g = Make("Record");
  Ad_Configs* r = g->AddComponent<Ad_Configs>();
  // Never reset, never overwritten.
  EXPECT_EQ(r->RotationAdsList, (std::vector<int>{1, 2}));
  EXPECT_EQ(r->RotationVideoAdsList, (std::vector<int>{1, 2}));
  EXPECT_EQ(r->RotationBannerAdsList, (std::vector<int>{1, 2}));
  EXPECT_EQ(r->AdDelay, 90);
  // A marker value: InitValues must leave this list alone while it resets others, such as
  // RotationAdsList, which goes from {1, 2} to {2}.
  r->GiftBoxCoinsList = {5};
  r->InitValues();
  EXPECT_EQ(r->RatingPopInLevels, (std::vector<int>{2, 5}));
  EXPECT_EQ(r->SharingPopInLevels, (std::vector<int>{50}));
  for (int a = 0; a < Ad_Configs::kActionSlots; ++a)
    EXPECT_EQ(r->ActionActive(static_cast<AdManager::Actiontype>(a)), a == 4 || a == 5) << a;
  EXPECT_EQ(r->GiftBoxCoinsList, (std::vector<int>{5})) << "left as it was";
  EXPECT_EQ(r->RotationAdsList, (std::vector<int>{2}));

  // The shipped asset: tables of the right size and the chosen pacing.
  std::vector<GameObject*> roots;
  std::string err, text;
  {
    // A file that cannot be opened leaves the text empty and throws nothing.
    std::ifstream f(std::string(PINFISH_ASSET_DIR) + "/config/ad_configs.json");
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
  }
  ASSERT_TRUE(BuildObjectsFromJson(text, "ad_configs.json", Engine::kTemplateScene, true, roots, err)) << err;
  Ad_Configs* shipped = roots[0]->GetComponent<Ad_Configs>();
  ASSERT_NE(shipped, nullptr);
  // These are lower limits and not exact values, so the pacing can be tuned in the asset without
  // touching the test.
  EXPECT_GE(shipped->AdStartFromlvl, 2) << "no full-screen advert in the first levels";
  EXPECT_GE(shipped->AdDelay, 60);
  EXPECT_FALSE(shipped->ActionActive(AdManager::Actiontype::Launch_Ad));
  EXPECT_TRUE(shipped->WatchToUnlockPopList_LF.empty());

  // A table with a missing slot is an asset error, not a silent gap.
  std::string shortTable = text;
  // The search needs the exact spacing of the asset file, so reformatting that file stops the test
  // at the next line.
  size_t at = shortTable.find("{ \"CurrentAction\": 8, \"IsActive\": false }");
  ASSERT_NE(at, std::string::npos);
  shortTable.erase(at, std::string("{ \"CurrentAction\": 8, \"IsActive\": false }").size());
  // The comma before the removed slot goes too. The text stays well-formed JSON with eight slots,
  // so the refusal has to come from the size check and not from the parser.
  size_t comma = shortTable.rfind(',', at);
  shortTable.erase(comma, 1);
  roots.clear();
  EXPECT_FALSE(BuildObjectsFromJson(shortTable, "short.json", Engine::kTemplateScene, true, roots, err));
  EXPECT_NE(err.find("M_Ad_ButtonAction needs 9 slots"), std::string::npos) << err;
}

}  // namespace
