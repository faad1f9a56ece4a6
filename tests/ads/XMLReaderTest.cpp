/*
 * Feeds small XML documents to the reader and checks what they change in the live advert
 * configuration and the ad controller. Documents are built from root attributes, a body and an
 * AdType element; several sections count only if the root carries an attribute of their name. The
 * fixture first fills the lists with known values, so that a test can tell a replaced list from an
 * extended or untouched one. Faulty documents must fail with a telling message and keep what was
 * read before the fault.
 */
#include "ads/XMLReader.h"

#include <gtest/gtest.h>

#include "ads/AdController.h"
#include "ads/Ad_Configs.h"
#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

// The director, the bookkeeping and a record with the designers' asset values.
class XMLReaderTest : public UiTestScene {
 protected:
  // Points into the director's own configuration, so Read changes the state that the ad code uses.
  Ad_Configs* cfg = nullptr;
  void SetUp() override {
    UiTestScene::SetUp();
    // Creates the director, which must exist before its configuration is taken below.
    MakeAdObjects();
    GameObject* b = Make("Bookkeeping");
    // The reader also writes network orders and IDs into the controller, which the tests reach
    // through its Instance.
    b->AddComponent<AdController>();
    b->SetActive(true);
    cfg = &AdManager::instance->Config();
    // These values differ from those in the documents wherever a test has to see whether a list
    // was replaced.
    cfg->RatingPopInLevels = {4, 11};
    cfg->SharingPopInLevels = {8};
    cfg->GiftPopInLevels = {3};
    cfg->GiftBoxCoinsList = {100};
    cfg->WatchToUnlockPopList_LC = {6};
  }
  // Returns the reader's own verdict. The message is handed out on success too, so a reused string
  // does not keep an old one.
  bool Read(const std::string& xml, std::string* errOut = nullptr) {
    std::string err;
    bool ok = XMLReader::ReadDocumentText(xml, *cfg, err);
    if (errOut) *errOut = err;
    return ok;
  }
  // AdType is included by default because a document without it fails. It comes after the body;
  // tests of the element pass their own or leave it out.
  static std::string Doc(const std::string& rootAttrs, const std::string& body,
                         const std::string& adType = R"(<AdType RotationType="1_2" RotationRewardType="1"/>)") {
    return "<GameData " + rootAttrs + ">" + body + adType + "</GameData>";
  }
};

TEST_F(XMLReaderTest, PopUpLevelsAreReadOnlyWhenTheRootNamesThem) {
  // The element without the root attribute changes nothing.
  ASSERT_TRUE(Read(Doc("", R"(<PopUpLvls RateInLvls="1" ShareInLvls="2"/>)")));
  EXPECT_EQ(cfg->RatingPopInLevels, (std::vector<int>{4, 11}));
  EXPECT_EQ(cfg->SharingPopInLevels, (std::vector<int>{8}));
  // With it, the rating levels are replaced by exactly 3 and 7.
  ASSERT_TRUE(Read(Doc(R"(PopUpLvls="x")", R"(<PopUpLvls RateInLvls="3_7" ShareInLvls="20"/>)")));
  EXPECT_EQ(cfg->RatingPopInLevels, (std::vector<int>{3, 7}));
  EXPECT_EQ(cfg->SharingPopInLevels, (std::vector<int>{20}));
  // An absent optional attribute leaves its list alone, while ShareInLvls is required once the
  // section is read.
  EXPECT_EQ(cfg->GiftPopInLevels, (std::vector<int>{3})) << "no GiftInLvls: the gift levels stay";
}

TEST_F(XMLReaderTest, GiftLevelsAndCoinsAreAddedToTheDesignedOnes) {
  ASSERT_TRUE(Read(Doc(R"(PopUpLvls="1" WatchToUnlockPop="1")",
                       R"(<PopUpLvls RateInLvls="2" ShareInLvls="9" GiftInLvls="5_10" GiftCoins="500"/>)"
                       R"(<WatchToUnlockPop LCCount="7" LFCount="2_3"/>)")));
  // The gift levels grow, 3 followed by 5 and 10, whereas the same element replaces the rating
  // levels.
  EXPECT_EQ(cfg->GiftPopInLevels, (std::vector<int>{3, 5, 10}));
  // One designed amount and 20 added ones.
  ASSERT_EQ(cfg->GiftBoxCoinsList.size(), 21u);
  EXPECT_EQ(cfg->GiftBoxCoinsList[0], 100);
  for (size_t i = 1; i < cfg->GiftBoxCoinsList.size(); ++i) {
    int v = cfg->GiftBoxCoinsList[i];
    // With GiftCoins 500 the added amounts lie 100 to 900 above it, in whole hundreds. The exact
    // values are not fixed, so only range and step are checked.
    EXPECT_TRUE(v >= 600 && v <= 1400 && v % 100 == 0) << v;
  }
  // The designed 6 stays in front of the 7 that was read.
  EXPECT_EQ(cfg->WatchToUnlockPopList_LC, (std::vector<int>{6, 7}));
  EXPECT_EQ(cfg->WatchToUnlockPopList_LF, (std::vector<int>{2, 3}));
}

TEST_F(XMLReaderTest, AFaultStopsTheReadingThereAndKeepsWhatCameBefore) {
  struct Case {
    const char* what;
    std::string xml;
    const char* errorPart;
    std::vector<int> rating;  // read before the fault (or as designed)
    int adDelay;
  };
  const std::string ad = R"(<AdType RotationType="1" RotationRewardType="1"/>)";
  // A list is taken whole or not at all: "3_x" leaves 4 and 11 in place, without the 3. In the
  // same document the delay of 30 came earlier and stays. Where ShareInLvls is missing, the rating
  // list before it has already been stored as 5. A document that cannot be parsed changes nothing.
  const Case cases[] = {
      {"bad number in a list", Doc(R"(Addelay="1" PopUpLvls="1")",
                                   R"(<Addelay Addelay="30" AdStartLvl="2"/><PopUpLvls RateInLvls="3_x" ShareInLvls="9"/>)"),
       "bad entry \"x\"", {4, 11}, 30},
      {"empty list entry", Doc(R"(PopUpLvls="1")", R"(<PopUpLvls RateInLvls="3__7" ShareInLvls="9"/>)"), "bad entry",
       {4, 11}, 90},
      {"missing required attribute", Doc(R"(PopUpLvls="1")", R"(<PopUpLvls RateInLvls="5"/>)"),
       "missing attribute ShareInLvls", {5}, 90},
      {"number out of range", Doc(R"(Addelay="1")", R"(<Addelay Addelay="99999999999" AdStartLvl="2"/>)"),
       "not a whole number", {4, 11}, 90},
      {"gated section missing", Doc(R"(PopUpLvls="1")", ""), "element is missing", {4, 11}, 90},
      {"no AdType", "<GameData PopUpLvls=\"1\"><PopUpLvls RateInLvls=\"1\" ShareInLvls=\"2\"/></GameData>",
       "AdType", {1}, 90},
      {"AdType without its reward list", Doc("", "", R"(<AdType RotationType="1"/>)"), "RotationRewardType", {4, 11}, 90},
      {"gift coins too large", Doc(R"(PopUpLvls="1")", R"(<PopUpLvls RateInLvls="2" ShareInLvls="9" GiftInLvls="5" GiftCoins="2147483600"/>)"),
       "GiftCoins", {2}, 90},
      {"not GameData", "<Other/>", "GameData", {4, 11}, 90},
      {"garbage", "\x01\x02<<<\xff", "parse", {4, 11}, 90},
      {"truncated", Doc(R"(PopUpLvls="1")", R"(<PopUpLvls RateInLvls="3" ShareInLvls="9"/>)").substr(0, 40), "parse",
       {4, 11}, 90},
  };
  // All cases share one configuration, so the two compared fields go back to their designed values
  // before each. Other lists may carry over and are not compared.
  for (const Case& c : cases) {
    cfg->RatingPopInLevels = {4, 11};
    cfg->AdDelay = 90;
    std::string err;
    EXPECT_FALSE(Read(c.xml, &err)) << c.what;
    // The message must name the fault, not merely exist. For GiftCoins 2147483600 even an addition
    // of 100 would pass the int limit of 2147483647, so the value is refused by name.
    EXPECT_NE(err.find(c.errorPart), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(cfg->RatingPopInLevels, c.rating) << c.what;
    EXPECT_EQ(cfg->AdDelay, c.adDelay) << c.what;
  }
}

TEST_F(XMLReaderTest, RotationListsRebuildTheNetworkOrders) {
  // Codes map to networks as 1 Admob, 2 Unity and 3 IronSource. So "2_1_9" gives Unity, then
  // Admob, and the 9 is dropped.
  ASSERT_TRUE(Read(Doc("", "", R"(<AdType RotationType="2_1_9" RotationRewardType="3_1" RotationBannerType="2_3" AdPriority="3_2_1"/>)")));
  AdController* a = AdController::Instance;
  using T = AdController::AdType;
  EXPECT_EQ(a->Interstital_Pref_Order, (std::vector<T>{T::Unity, T::Admob})) << "unknown codes are skipped";
  // The count covers the two known networks, without the skipped 9.
  EXPECT_EQ(a->possibleInterstitialRequestTypeCount, 2);
  EXPECT_EQ(a->Rewarded_Pref_Order, (std::vector<T>{T::IronSource, T::Admob}));
  EXPECT_EQ(a->possibleRewardedRequestTypeCount, 1) << "the third network is listed, not counted";
  // Of "2_3" only IronSource remains: Unity gets no place in the banner order.
  EXPECT_EQ(a->Banner_Pref_Order, (std::vector<T>{T::IronSource}));
  // The priority list keeps the plain numbers in the given order, without turning them into
  // networks.
  EXPECT_EQ(cfg->AdPriorityList, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(AdManager::instance->AdIndexAtBannerAdsList, 0);
}

TEST_F(XMLReaderTest, AdInSetsTheTablesAndIgnoresEntriesBeyondThem) {
  ASSERT_TRUE(Read(Doc(R"(AdIn="1")", R"(<AdIn pages="1_0_0_0_0_0_0_0_1_1_1" BannerAdPages="0_1_2" AdsOn="1" MenuAdOn="0"/>)"
                       R"(<UnityAds ID="unity-7"/><IsAds ID="iron-9"/>)")));
  // The page list has 11 entries for 9 slots. The first and the ninth are 1, which switches on
  // Launch_Ad and LC_Next; the tenth and eleventh fall outside the table.
  EXPECT_TRUE(cfg->ActionActive(AdManager::Actiontype::Launch_Ad));
  EXPECT_FALSE(cfg->ActionActive(AdManager::Actiontype::Lvl_Win));
  EXPECT_TRUE(cfg->ActionActive(AdManager::Actiontype::LC_Next));
  EXPECT_EQ(cfg->M_Ad_ButtonAction.size(), 9u) << "the table keeps one slot per action";
  // "0_1_2" covers three pages in order: Menu off, LvlSelection on, and Upgrade off because 2 is
  // not 1.
  EXPECT_FALSE(cfg->BannerActive(AdManager::PageType::Menu));
  EXPECT_TRUE(cfg->BannerActive(AdManager::PageType::LvlSelection));
  EXPECT_FALSE(cfg->BannerActive(AdManager::PageType::Upgrade)) << "only 1 switches a slot on";
  EXPECT_EQ(cfg->IsMenuAdOn, 0);
  // Surplus entries do not fail the reading, but they leave a message in the log.
  EXPECT_NE(LogHistory().find("extra ones are ignored"), std::string::npos);
  // The two IDs come from elements of their own that need no attribute on the root.
  EXPECT_EQ(AdController::Instance->UnityGameID, "unity-7");
  EXPECT_EQ(AdController::Instance->IronSourceID, "iron-9");
}

TEST_F(XMLReaderTest, MoreGamesListsCountTheLinksFound) {
  struct Case {
    const char* attrs;
    size_t images, targets;
    bool ok;
  };
  // Numbers may have gaps: links 1 and 3 give two images. Image and target links are counted
  // separately, so one target beside two images is accepted. Switched on without a usable image
  // link, the section is a fault.
  const Case cases[] = {
      {R"(IsMgOn="1" mgImgLink1="http://h/a.png" mgImgLink3="http://h/c.png" mgLinkto1="market://a")", 2, 1, true},
      {R"(IsMgOn="0" mgImgLink1="http://h/a.png" mgLinkto1="x")", 0, 0, true},
      {R"(mgImgLink1="http://h/a.png")", 0, 0, true},  // IsMgOn absent reads as 0
      {R"(IsMgOn="1" mgImgLink11="http://h/k.png")", 0, 0, false},  // only 1..10 count: none found
  };
  for (const Case& c : cases) {
    // The old entries must be gone afterwards in every case, even when the section is off or the
    // reading fails.
    cfg->MgImgLinkList = {"old"};
    cfg->MgLinkToList = {"old"};
    std::string err;
    EXPECT_EQ(Read(Doc("", std::string("<moregames ") + c.attrs + "/>"), &err), c.ok) << c.attrs << " " << err;
    EXPECT_EQ(cfg->MgImgLinkList.size(), c.images) << c.attrs;
    EXPECT_EQ(cfg->MgLinkToList.size(), c.targets) << c.attrs;
    // The picture slots follow the image links, not the targets, so a later download has a place
    // for each picture.
    EXPECT_EQ(AdManager::instance->MgImgList.size(), c.images) << "one picture slot per image link";
  }
}

}  // namespace
