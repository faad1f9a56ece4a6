/*
 * Drives the page switching of UiHandler on bare objects, without the shipped scene. A test fills
 * the handler's fields, activates its root and lets one frame pass so that Start shows the first
 * page; from then on it asks for pages and steps time to just before or just after a change is
 * due. What the handler does depends on static state as well, such as StartPageIndex,
 * GameSceneName and the GameManager flags, so a test sets these before the call that reads them.
 */
#include "ui/UiHandler.h"

#include "UiTestScene.h"
#include "shell/UIBase.h"

using namespace pf;

namespace {

class PageControllerTest : public UiTestScene {
 protected:
  UiHandler* ui = nullptr;
  std::vector<GameObject*> pages;

  // Seven pages; those in `animated` carry a UIBase with one top element.
  void Build(std::initializer_list<int> animated = {}) {
    GameObject* root = Make("UI");
    ui = root->AddComponent<UiHandler>();
    for (int i = 0; i < 7; ++i) {
      GameObject* p = Make("Page" + std::to_string(i), root);
      if (std::find(animated.begin(), animated.end(), i) != animated.end()) {
        auto* b = p->AddComponent<UIBase>();
        GameObject* e = engine().CreateObject("Title", p);
        e->AddComponent<Image>();
        b->topElements.elements.push_back(e);
      }
      // The test keeps a list of its own, so it can still look at a page after its slot in the
      // handler has been emptied.
      pages.push_back(p);
      ui->pages.push_back(p);
    }
    // Activation comes last: the handler wakes up with its pages already in place.
    root->SetActive(true);
    engine().Frame(1.0f / 60);  // Start shows StartPageIndex
  }
};

TEST_F(PageControllerTest, StartShowsTheStartPageAndHidesTheLoadingCover) {
  // The start page is static and read when Start runs, so it must be set before the first frame.
  UIHandlerBase::StartPageIndex = 3;
  GameObject* cover = engine().CreateObject("Cover");
  GameObject* root = Make("UI");
  ui = root->AddComponent<UiHandler>();
  ui->LoadingDelayObj = cover;
  for (int i = 0; i < 7; ++i) ui->pages.push_back(Make("P" + std::to_string(i), root));
  root->SetActive(true);
  // Instance is set by the activation itself, while hiding the cover and showing the page wait for
  // the frame below.
  EXPECT_EQ(UIHandlerBase::Instance, ui);
  engine().Frame(1.0f / 60);
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_TRUE(ui->pages[3]->activeSelf());
  EXPECT_EQ(ui->currentPageIndex, 3);
}

TEST_F(PageControllerTest, ShowPageHidesWhatIsShowingAfterTheDelay) {
  Build();
  EXPECT_TRUE(pages[0]->activeSelf());
  // The request takes effect in two parts. Hiding the old page and changing both indices happen at
  // once; only showing the new page waits, so at 0.45 seconds nothing is on screen and at 0.55
  // page 2 is.
  ui->ShowPage(2, 0.5f);
  EXPECT_FALSE(pages[0]->activeSelf()) << "hidden at the request";
  EXPECT_FALSE(pages[2]->activeSelf());
  EXPECT_EQ(ui->currentPageIndex, 2);
  EXPECT_EQ(ui->lastPageIndex, 0);
  Run(0.45f);
  EXPECT_FALSE(pages[2]->activeSelf());
  Run(0.1f);
  EXPECT_TRUE(pages[2]->activeSelf());
}

TEST_F(PageControllerTest, SamePageTwiceStaysShownWithUIBaseAndWithout) {
  Build({1});
  ui->ShowPage(1);
  Run(1);
  ASSERT_TRUE(pages[1]->activeSelf());
  ui->ShowPage(1);
  Run(1);
  EXPECT_TRUE(pages[1]->activeSelf()) << "showing the page on screen again must not slide it away";
  // Asked for again while it slides out: it comes back once the slide has ended.
  ui->ShowPage(0);
  Run(0.05f);
  ui->ShowPage(1);
  Run(2);
  EXPECT_TRUE(pages[1]->activeSelf());

  ui->ShowPage(2);
  Run(0.1f);
  ui->ShowPage(2);
  Run(1);
  EXPECT_TRUE(pages[2]->activeSelf()) << "a plain page is switched off and on again";
}

TEST_F(PageControllerTest, EmptySlotIsSkippedAndNotShown) {
  Build();
  ui->pages[5] = nullptr;
  // The index moves to 5 and page 0 is hidden although there is nothing to show, so the screen is
  // left without a page.
  ui->ShowPage(5);
  Run(0.1f);
  EXPECT_EQ(ui->currentPageIndex, 5);
  for (GameObject* p : pages) EXPECT_FALSE(p->activeSelf()) << p->name;
}

TEST_F(PageControllerTest, InGameCheckBringsPageZeroBackThreeTimesAtMost) {
  Build();
  GameManager::gameActive = true;
  ui->StartCheckIngameUiActive(2);
  for (int i = 0; i < 4; ++i) {
    ui->ShowPage(3);
    // The first check comes after 2 seconds and the later ones a second apart. The extra 0.05 puts
    // each look just behind a check: 2.05, 3.05 and 4.05 find page 0 back, while at 5.05 the three
    // checks are used up and page 3 stays.
    Run(i == 0 ? 2.05f : 1.0f);
    bool expectBack = i < 3;
    EXPECT_EQ(pages[0]->activeSelf(), expectBack) << "check " << i;
  }
  EXPECT_EQ(ui->timesChecked, 3);
}

TEST_F(PageControllerTest, PausePageStopsTheInGameCheckButItsDelayedFormDoesNot) {
  Build();
  GameManager::gameActive = true;
  ui->StartCheckIngameUiActive(2);
  // The form without a delay ends the running check, so three seconds later nothing has been
  // counted and page 4 is still up.
  ui->ShowPage(4);
  Run(3);
  EXPECT_TRUE(pages[4]->activeSelf());
  EXPECT_EQ(ui->timesChecked, 0) << "ShowPage(4) ended the check";

  ui->StartCheckIngameUiActive(2);
  // A delay of 0 is not the same as none: this form leaves the check alive, and at 2 seconds it
  // puts page 0 back in place of the pause page.
  ui->ShowPage(4, 0);
  Run(2.1f);
  EXPECT_EQ(ui->timesChecked, 1) << "the delayed form leaves it running";
  EXPECT_TRUE(pages[0]->activeSelf());
}

TEST_F(PageControllerTest, PauseAndResumeDriveTheTimeScale) {
  Build();
  ui->PauseGame();
  EXPECT_TRUE(GameManager::isPause);
  EXPECT_EQ(Time().timeScale, 0);
  engine().Frame(1.0f / 60);  // the page shows without game time passing
  EXPECT_TRUE(pages[4]->activeSelf());
  // The flag and the time scale change at once; page 0 follows with the next frame.
  ui->ResumeGame();
  EXPECT_FALSE(GameManager::isPause);
  EXPECT_EQ(Time().timeScale, 1);
  engine().Frame(1.0f / 60);
  EXPECT_TRUE(pages[0]->activeSelf());
}

TEST_F(PageControllerTest, CloseStoreRightAfterStartShowsPageFive) {
  Build();
  // No store has been opened yet, so there is no page to return to and page 5 is shown.
  ui->CloseStore();
  Run(0.1f);
  EXPECT_TRUE(pages[5]->activeSelf());
  // The argument is the page to come back to, not the one to open: the store is page 6, and
  // closing it leads to page 2.
  ui->OpenStore(2);
  Run(0.1f);
  EXPECT_TRUE(pages[6]->activeSelf());
  ui->CloseStore();
  Run(0.1f);
  EXPECT_TRUE(pages[2]->activeSelf());
}

TEST_F(PageControllerTest, LevelScenePagesReportToTheDirectorAndAskForInterstitials) {
  UIHandlerBase::GameSceneName = "";  // every scene name contains it
  GoogleAdMobController_Single* c = MakeAdObjects();
  // The load is completed before the pages exist, so an interstitial is ready when the
  // level-complete page asks for one.
  ads->CompleteLoad(c->interstitialAd ? c->interstitialAd : ads->Latest(AdFormat::Interstitial));
  engine().Frame(1.0f / 60);
  Build();
  AdId inter = c->interstitialAd;
  ASSERT_NE(inter, 0u);

  ui->ShowPage(2);
  engine().Frame(1.0f / 60);
  EXPECT_EQ(AdManager::instance->lastPageReported, static_cast<int>(AdManager::PageType::LCPage));
  // One frame has already passed, so this looks at about 3.02 seconds, before the 3.2 second mark,
  // and the next step at about 3.32, after it.
  Run(3.0f);
  EXPECT_FALSE(ads->IsShowing(inter));
  Run(0.3f);
  EXPECT_TRUE(ads->IsShowing(inter)) << "3.2 s after the level-complete page";
}

TEST_F(PageControllerTest, PageReportsDependOnTheScene) {
  struct Case {
    bool levelScene;
    int index;
    int report;  // -1: none
  };
  using P = AdManager::PageType;
  const Case cases[] = {
      {true, 0, -1},  {false, 0, int(P::Menu)},        {true, 1, int(P::LFPage)},  {false, 1, -1},
      {true, 2, int(P::LCPage)}, {false, 2, -1},       {true, 3, int(P::Upgrade)}, {false, 3, -1},
      {true, 4, -1},  {false, 4, int(P::LvlSelection)}, {true, 5, -1},             {false, 5, int(P::Upgrade)},
      {true, 6, -1},  {false, 6, -1},
  };
  MakeAdObjects();
  Build();
  for (const Case& cs : cases) {
    UIHandlerBase::GameSceneName = cs.levelScene ? "" : "NoSuchScene";
    // Clearing the last report lets a case that expects none fail on a new report and not pass or
    // fail on one left by the case before.
    AdManager::instance->lastPageReported = -1;
    ui->ShowPage(cs.index);
    engine().Frame(1.0f / 60);
    EXPECT_EQ(AdManager::instance->lastPageReported, cs.report)
        << "page " << cs.index << (cs.levelScene ? " in the level scene" : " elsewhere");
  }
}

TEST_F(PageControllerTest, BossBannerShowsAtTheRequestedFadeInAndHidesTwoSecondsLater) {
  Build();
  GameObject* boss = engine().CreateObject("Boss");
  boss->SetActive(false);
  ui->bossIntro = boss;
  ui->FadeInGame();
  EXPECT_FALSE(boss->activeSelf()) << "not requested";
  ui->showBossIntro = true;
  // The request is used up by this call, so a later fade-in shows no banner unless the flag is set
  // again.
  ui->FadeInGame();
  EXPECT_TRUE(boss->activeSelf());
  EXPECT_FALSE(ui->showBossIntro);
  Run(2.05f);
  EXPECT_FALSE(boss->activeSelf());
}

TEST_F(PageControllerTest, StarsPunchAndSettleAtTheirOwnScale) {
  Build();
  std::vector<GameObject*> stars;
  for (int i = 0; i < 3; ++i) {
    GameObject* s = engine().CreateObject("Star" + std::to_string(i));
    s->SetActive(false);
    stars.push_back(s);
    ui->stars.push_back(s);
  }
  ui->ShowStar(0);
  Run(0.2f);
  // The second star starts 0.2 seconds after the first, and both must end at scale 1 whatever
  // their animations overlap.
  ui->ShowStar(1);
  EXPECT_TRUE(stars[0]->activeSelf());
  EXPECT_TRUE(stars[1]->activeSelf());
  EXPECT_FALSE(stars[2]->activeSelf());
  Run(1);
  EXPECT_NEAR(stars[0]->transform().localScale().x, 1, 1e-3f);
  EXPECT_NEAR(stars[1]->transform().localScale().x, 1, 1e-3f);
  UIHandlerBase::starsCollected = 2;
  ui->HideStars();
  EXPECT_FALSE(stars[0]->activeSelf());
  EXPECT_EQ(UIHandlerBase::starsCollected, 0);
}

TEST_F(PageControllerTest, SoundButtonsFollowTheMuteFlag) {
  GameObject* root = Make("UI");
  ui = root->AddComponent<UiHandler>();
  GameObject* on = engine().CreateObject("On");
  GameObject* off = engine().CreateObject("Off");
  ui->sounOn = on;
  ui->soundOff = off;
  SoundManager::ismutesound = true;
  root->SetActive(true);
  EXPECT_FALSE(on->activeSelf()) << "refreshed when created";
  EXPECT_TRUE(off->activeSelf());
  ui->SoundOn();  // no sound manager in the scene: only the buttons follow the flag
  EXPECT_FALSE(on->activeSelf());
  // Changing the flag does not touch the buttons by itself; CheckSoundBtn reads it again and swaps
  // them.
  SoundManager::ismutesound = false;
  ui->CheckSoundBtn();
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
}

TEST_F(PageControllerTest, StoreLinksAreOpenedSafely) {
  Build();
  ui->OpenLink("com.pinfish.other");
  ASSERT_FALSE(OS::Get().Requests().empty());
  EXPECT_EQ(OS::Get().Requests().back(), "open https://play.google.com/store/apps/details?id=com.pinfish.other");
  // The id is escaped as a whole: & becomes %26, = becomes %3D and a space %20, so the text
  // remains a single parameter and cannot add a second one.
  ui->OpenLink("x&id=evil game");
  EXPECT_EQ(OS::Get().Requests().back(), "open https://play.google.com/store/apps/details?id=x%26id%3Devil%20game");

  size_t before = OS::Get().Requests().size();
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", "https://ok.example/a b", ""})
    EXPECT_FALSE(OS::Get().OpenURL(url)) << url;
  // The count shows that a refusal leaves no request behind, beyond returning false.
  EXPECT_EQ(OS::Get().Requests().size(), before) << "refused links are not opened";
  EXPECT_TRUE(OS::Get().OpenURL("market://details?id=com.pinfish.game"));
}

}  // namespace
