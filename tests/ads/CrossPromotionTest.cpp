// The menu advert and the more-games tile: the rotation through the downloaded pictures, the
// tile hiding itself without a picture, links opened through the URL rules, and the advert
// reporting the menu again when it closes.
#include <algorithm>

#include "ads/Ad_Configs.h"
#include "ads/MenuAdPage.h"
#include "ads/OtherGameController.h"
#include "platform/net/runtime_pictures.h"

#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

// Builds the advert objects on top of the UI test scene and fills the director's lists by hand, so
// no download is needed. The tests then show a tile or the advert page and read the outcome from
// the settings, the object's active state and the requests recorded by OS.
class CrossPromotionTest : public UiTestScene {
 protected:
  AdManager* ad = nullptr;
  void SetUp() override {
    UiTestScene::SetUp();
    MakeAdObjects();
    ad = AdManager::instance;
  }
  // The side length doubles as the picture's identity: tests tell which one is shown by its width.
  static PicturePtr Pic(int side) {
    auto p = std::make_shared<Picture>();
    p->width = p->height = side;
    p->rgba.assign(static_cast<size_t>(side * side * 4), 200);
    return p;
  }
  // Keeps the list of picture addresses as long as the list of pictures, whose size is read after
  // the move into the director. A null picture stands for one not downloaded.
  void Pictures(std::vector<PicturePtr> pics, std::vector<std::string> links) {
    ad->MgImgList = std::move(pics);
    ad->Config().MgImgLinkList.assign(ad->MgImgList.size(), "https://example.com/p.png");
    ad->Config().MgLinkToList = std::move(links);
  }
  // Activates the tile last, because it picks its picture when it becomes active and needs the
  // image component by then.
  OtherGameController* ShowTile() {
    GameObject* tile = Make("MoreGamesTile");
    auto* c = tile->AddComponent<OtherGameController>();
    c->OtherGameImage = Make("Picture", tile, true)->AddComponent<RawImage>();
    tile->SetActive(true);
    return c;
  }
  // Matches the whole request, including the "open " in front of the address.
  static bool Requested(const std::string& r) {
    for (auto& x : OS::Get().Requests())
      if (x == r) return true;
    return false;
  }
};

TEST_F(CrossPromotionTest, TheTileRotatesThroughThePicturesAcrossShowings) {
  Pictures({Pic(4), Pic(5), Pic(6)}, {"https://a.example", "https://b.example", "https://c.example"});
  // The stored position is the last one shown: after 2 of three pictures comes (2 + 1) % 3 = 0.
  Settings().SetInt("LastShownMGIndex", 2);
  OtherGameController* c = ShowTile();
  EXPECT_EQ(c->OtherGameIndex, 0);
  EXPECT_EQ(Settings().GetInt("LastShownMGIndex"), 0);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  PicturePtr shown = FindRuntimePicture(c->OtherGameImage->texture);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 4);
  Run(1.5f);
  EXPECT_NEAR(c->gameObject()->transform().localScale().x, 1.0f, 1e-3) << "grown in after 0.3 s + 1 s";
  c->MGBtnClick();
  EXPECT_TRUE(Requested("open https://a.example"));
  EXPECT_FALSE(c->gameObject()->activeSelf());
  c->gameObject()->SetActive(true);  // shown again
  EXPECT_EQ(c->OtherGameIndex, 1);
  EXPECT_EQ(FindRuntimePicture(c->OtherGameImage->texture)->width, 5);
}

TEST_F(CrossPromotionTest, TheTileHidesWithoutAListOrItsPictureAndALinklessTapOnlyCloses) {
  OtherGameController* none = ShowTile();
  EXPECT_FALSE(none->gameObject()->activeSelf()) << "no more-games list";
  EXPECT_EQ(Settings().GetInt("LastShownMGIndex", -1), -1);

  Pictures({Pic(4), nullptr}, {});
  // From 0 the first tile moves to entry 1, which is null, and hides. The next tile wraps from 1
  // to 0 and finds a picture, but the list of links is empty.
  Settings().SetInt("LastShownMGIndex", 0);
  OtherGameController* missing = ShowTile();
  EXPECT_FALSE(missing->gameObject()->activeSelf()) << "picture 1 not downloaded yet";
  EXPECT_EQ(Settings().GetInt("LastShownMGIndex"), 1) << "the position moved on all the same";

  OtherGameController* linkless = ShowTile();
  ASSERT_TRUE(linkless->gameObject()->activeSelf());
  const size_t before = OS::Get().Requests().size();
  linkless->MGBtnClick();
  EXPECT_EQ(OS::Get().Requests().size(), before);
  EXPECT_FALSE(linkless->gameObject()->activeSelf());
}

TEST_F(CrossPromotionTest, MenuAdvertShowsAfterItsDelayAndReportsTheMenuWhenClosed) {
  ad->MenuAdTexture = "ui/menu_ad.png";
  ad->Config().MenuAdLinkTo = "https://play.example/other";
  GameObject* holder = Make("MenuAd");
  auto* page = holder->AddComponent<MenuAdPage>();
  page->Page = Make("Page", holder, true);
  page->MenuAdImg = Make("Picture", page->Page.get(), true)->AddComponent<RawImage>();
  page->CloseBtn = Make("Close", page->Page.get(), true);
  holder->SetActive(true);
  EXPECT_FALSE(page->IsOpen());
  // The director opens the page through this hook, so it must be set once the page is active.
  ASSERT_TRUE(AdManager::MenuAdOpener && AdManager::MenuAdOpener());
  Run(0.5f);
  EXPECT_FALSE(page->IsOpen()) << "after menuAdDelay (1 s)";
  // Brings the total to 1.2 s, past the delay but early enough to catch the picture still fading
  // in.
  Run(0.7f);
  ASSERT_TRUE(page->IsOpen());
  EXPECT_EQ(page->MenuAdImg->texture, "ui/menu_ad.png");
  EXPECT_LT(page->MenuAdImg->color.a, 1.0f);
  Time().timeScale = 0;  // fades and grows in real time
  Run(3.2f);
  EXPECT_NEAR(page->MenuAdImg->color.a, 1.0f, 1e-3);
  EXPECT_NEAR(page->CloseBtn->transform().localScale().x, 1.0f, 1e-3);
  Time().timeScale = 1;
  // A value that is no page, so the 0 below can only come from the closing.
  ad->lastPageReported = -1;
  page->MenuAdClick();
  EXPECT_TRUE(Requested("open https://play.example/other"));
  EXPECT_FALSE(page->IsOpen());
  EXPECT_EQ(ad->lastPageReported, 0) << "the menu is reported again";
  page->MenuAdClick();  // closed: nothing more
  page->Close();
  EXPECT_EQ(std::count(OS::Get().Requests().begin(), OS::Get().Requests().end(), "open https://play.example/other"), 1);
}

}  // namespace
