// The menu's more-games tile: the next downloaded picture each time it shows, hidden when
// there is nothing to show, a press opens the entry's link.
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "ads/OtherGameController.h"
#include "app/Services.h"
#include "platform/render.h"
#include "platform/render_device.h"
#include "platform/scene_renderer.h"
#include "platform/web_image.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// Works on the tile of the real menu scene, with the lists filled by hand in place of a download.
class MoreGamesTileTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InstallGameServices(true);
    // Startup is loaded first because it brings the director, which the menu scene and the tests
    // then use.
    ASSERT_TRUE(engine().LoadSceneNow("Startup")) << engine().LastError();  // the director stays
    Run(0.1);
    ASSERT_TRUE(engine().LoadSceneNow("MenuScene")) << engine().LastError();
    Run(0.1);
    ASSERT_NE(AdManager::instance, nullptr);
    tile_ = engine().Find("/Canvas/MenuPage")->transform().Find("MoreGamesTile");
    ASSERT_NE(tile_, nullptr);
  }
  static PicturePtr Pic() {
    auto p = std::make_shared<Picture>();
    p->width = p->height = 2;
    // 2 x 2 pixels of four bytes each.
    p->rgba.assign(16, 200);
    return p;
  }
  // Replaces all three lists together so that they keep equal lengths. With downloaded false the
  // slots exist but hold null, as when the links are known before the pictures arrive.
  void Offer(int pictures, bool downloaded = true) {
    Ad_Configs& cfg = AdManager::instance->Config();
    cfg.MgImgLinkList.clear();
    cfg.MgLinkToList.clear();
    AdManager::instance->MgImgList.clear();
    for (int i = 0; i < pictures; ++i) {
      cfg.MgImgLinkList.push_back("https://example.org/" + std::to_string(i) + ".png");
      cfg.MgLinkToList.push_back("https://example.org/game" + std::to_string(i));
      AdManager::instance->MgImgList.push_back(downloaded ? Pic() : nullptr);
    }
  }
  // Switched off first, because the tile takes its turn on becoming active and an already active
  // one would not change.
  void Show() {
    tile_->SetActive(false);
    tile_->SetActive(true);
  }
  GameObject* tile_ = nullptr;
};

TEST_F(MoreGamesTileTest, ShowsTheNextPictureAndWrapsAfterTheLast) {
  EXPECT_FALSE(tile_->activeSelf()) << "no list: no tile";
  Offer(3);
  // 2 is the last of three, so the next turn wraps to 0.
  Settings().SetInt("LastShownMGIndex", 2);
  Show();
  EXPECT_TRUE(tile_->activeSelf());
  auto* c = tile_->GetComponent<OtherGameController>();
  EXPECT_EQ(c->OtherGameIndex, 0);
  EXPECT_EQ(Settings().GetInt("LastShownMGIndex", -1), 0);
  // Compares the pointers: the key must lead to the very picture in the director's list, not to an
  // equal copy.
  EXPECT_EQ(FindPicture(c->OtherGameImage->texture), AdManager::instance->MgImgList[0]);
  Run(1.5);
  EXPECT_NEAR(tile_->transform().localScale().x, 1.0f, 1e-3);
  // The downloaded picture is drawn from its key.
  std::string err;
  auto device = RenderDevice::CreateOffscreen(720, 1280, &err);
  ASSERT_TRUE(device) << err;
  SceneRenderer renderer;
  renderer.Draw(*device);
  // Messages from the first draw are dropped; the second, with everything already loaded, must log
  // nothing.
  ClearLogHistory();
  renderer.Draw(*device);
  EXPECT_TRUE(LogHistory().empty());
  Show();
  EXPECT_EQ(c->OtherGameIndex, 1);
  c->MGBtnClick();
  // The second showing took entry 1, so the press must open that entry's link and not the first
  // one's.
  EXPECT_EQ(OS::Get().Requests().back(), "open https://example.org/game1");
  EXPECT_FALSE(tile_->activeSelf());
}

TEST_F(MoreGamesTileTest, APictureNotYetDownloadedHidesTheTileButMovesTheTurnOn) {
  Offer(2, false);
  Show();
  EXPECT_FALSE(tile_->activeSelf());
  // Both slots are null, yet the turn is stored as 0, so a missing picture cannot hold up the
  // rotation.
  EXPECT_EQ(Settings().GetInt("LastShownMGIndex", -1), 0);
  // No target links at all: a press closes the tile and opens nothing.
  Offer(1);
  // Offer fills the links too, so they are cleared afterwards. The only picture is index 0, and
  // the turn after the stored 0 wraps back to it.
  AdManager::instance->Config().MgLinkToList.clear();
  Show();
  ASSERT_TRUE(tile_->activeSelf());
  // A press without a link must leave the list of system requests as long as it was.
  size_t before = OS::Get().Requests().size();
  tile_->GetComponent<OtherGameController>()->MGBtnClick();
  EXPECT_EQ(OS::Get().Requests().size(), before);
  EXPECT_FALSE(tile_->activeSelf());
}

}  // namespace
