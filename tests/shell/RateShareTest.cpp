// Rate, share, the social follow rotation and the reminder, in the shipped scenes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "ads/AdManager.h"
#include "app/NotificationsTool.h"
#include "app/Services.h"
#include "platform/os/clipboard.h"
#include "platform/time/clock.h"
#include "platform/os/notifications.h"
#include "platform/render/render.h"
#include "shell/NotificationHandler.h"
#include "shell/RatePage.h"
#include "shell/SharePage.h"
#include "shell/SocialBtnsController.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// Loads the shipped menu scene for each fixture test, calls the pages' own handlers and checks the
// buttons shown, the stored settings and the requests made to the system. The social rotation
// cases reuse the fixture with a table of stored states. The reminder tests swap in a temporary
// schedule file and a fixed clock, and put the clock back at the end because it is shared. The
// remaining tests need no scene of their own: they call the notifications tool directly or start
// the game as a separate process.
class RateShareTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InstallGameServices(true);
    ASSERT_TRUE(engine().LoadSceneNow("MenuScene")) << engine().LastError();
    Run(0.1);
  }
  // Indexes count from 0 while StarClick counts from 1, so StarClick(3) concerns indexes 0 to 2.
  static bool StarOn(int i) {
    return RatePage::instance->FillStars[static_cast<size_t>(i)]->activeSelf();
  }
  static bool Shown(const Ref<GameObject>& o) { return o->activeSelf(); }
};

TEST_F(RateShareTest, StarsOnlySwitchOnAndTheButtonFollowsTheLastChoice) {
  ASSERT_NE(RatePage::instance, nullptr);
  ASSERT_TRUE(AdManager::RatePageOpener());
  RatePage& r = *RatePage::instance;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(StarOn(i));
  EXPECT_FALSE(Shown(r.RateBtn));
  EXPECT_FALSE(Shown(r.ThankYouBtn));
  // Three stars bring up the thank-you button and five the rate button; the later click on two
  // must switch back.
  r.StarClick(3);
  EXPECT_TRUE(Shown(r.ThankYouBtn));
  r.StarClick(5);
  EXPECT_TRUE(Shown(r.RateBtn));
  EXPECT_FALSE(Shown(r.ThankYouBtn));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(StarOn(i));
  r.StarClick(2);  // stars 3 to 5 stay on
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(StarOn(i));
  EXPECT_TRUE(Shown(r.ThankYouBtn));
  EXPECT_FALSE(Shown(r.RateBtn));
  // Opened again: no stars.
  r.Open();
  EXPECT_FALSE(StarOn(0));
}

TEST_F(RateShareTest, RatingOpensTheStoreDisablesTheRateButtonAndIsRemembered) {
  GameObject* btn = engine().Find("/Canvas/MenuPage/RateBtn");
  ASSERT_NE(btn, nullptr);
  Run(1.5);
  EXPECT_TRUE(btn->GetComponent<Button>()->interactable);
  btn->GetComponent<Button>()->Click();  // no director: the page opens directly
  EXPECT_TRUE(RatePage::instance->gameObject()->activeSelf());
  Run(0.1);  // closed during its opening motion is fine too
  RatePage::instance->StarClick(4);
  RatePage::instance->RateClick();
  RatePage::instance->Close();  // a late second close does nothing more
  // The fallback is "false", so a key that was never written fails the check.
  EXPECT_EQ(Settings().GetString("IsRated", "false"), "true");
  // Comparing the whole list also proves that the store was opened just once and nothing else was
  // requested.
  EXPECT_EQ(OS::Get().Requests(), std::vector<std::string>{"open market://details?id=com.pinfish.game"});
  EXPECT_FALSE(RatePage::instance->gameObject()->activeSelf());
  EXPECT_FALSE(btn->GetComponent<Button>()->interactable);
  // The next visit starts with the button off.
  ASSERT_TRUE(engine().LoadSceneNow("MenuScene"));
  Run(1.5);
  EXPECT_FALSE(engine().Find("/Canvas/MenuPage/RateBtn")->GetComponent<Button>()->interactable);
}

TEST_F(RateShareTest, SharingCopiesTheStoreLinkAndToastsIt) {
  ASSERT_TRUE(AdManager::SharePageOpener());
  SharePage& s = *SharePage::instance;
  EXPECT_EQ(s.CloseBtn->transform().localScale().x, 0.0f);  // grows in after 2.5 s
  // Leaves 0.7 seconds after the delay for the button to reach full size.
  Run(3.2);
  EXPECT_NEAR(s.CloseBtn->transform().localScale().x, 1.0f, 1e-3);
  s.ShareClick();
  EXPECT_EQ(Settings().GetString("IsFBShared", ""), "true");
  EXPECT_EQ(Clipboard::Text(), "All New Exciting Game\nhttps://play.google.com/store/apps/details?id=com.pinfish.game");
  EXPECT_FALSE(s.gameObject()->activeSelf());
  // A hidden object is not found by its path, so a result here also shows that the toast is up.
  GameObject* toast = engine().Find("/ShellCanvas/Toast/Text");
  ASSERT_NE(toast, nullptr);
  EXPECT_NE(toast->GetComponent<Text>()->text.find("copied"), std::string::npos);
}

struct SocialCase {
  const char* name;
  // In the order Facebook, Youtube, Twitter, Instagram, the same as the key and button arrays in
  // the test.
  bool used[4];
  // The index at which the search for an unused button begins; 4 is past the end and wraps to 0.
  int storedRotation;
  const char* shown;  // nullptr: none
  // One more than the index of the button shown, stored without wrapping, so it can be 4. With no
  // button to show, the stored value stays as it was.
  int storedAfter;
};

class SocialRotationTest : public RateShareTest, public ::testing::WithParamInterface<SocialCase> {};

TEST_P(SocialRotationTest, ShowsTheNextUnusedButton) {
  const SocialCase& c = GetParam();
  const char* keys[4] = {"FacebookUsed", "YoutubeUsed", "TwitterUsed", "InstagramUsed"};
  for (int i = 0; i < 4; ++i) Settings().SetString(keys[i], c.used[i] ? "true" : "false");
  Settings().SetInt("ScocialBtnType", c.storedRotation);
  SocialBtnsController& s = *SocialBtnsController::instance;
  s.Open();
  const char* names[4] = {"FacebookBtn", "YoutubeBtn", "TwitterBtn", "InstagramBtn"};
  GameObject* btns[4] = {s.FacebookBtn.get(), s.YoutubeBtn.get(), s.TwitterBtn.get(), s.InstagramBtn.get()};
  // Checks all four buttons, so a second one left on fails too. The null test comes first because
  // a std::string cannot be built from a null pointer.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(btns[i]->activeSelf(), c.shown && std::string(c.shown) == names[i]) << names[i];
  EXPECT_EQ(Settings().GetInt("ScocialBtnType", -1), c.storedAfter);
}

// In the second case index 0 is used and 1 is free, so Youtube shows and 2 is stored. In the last,
// the search starts at 1, passes 1 and 2, shows index 3 and stores 4.
INSTANTIATE_TEST_SUITE_P(Cases, SocialRotationTest, ::testing::Values(
    SocialCase{"AllUsed", {true, true, true, true}, 1, nullptr, 1},
    SocialCase{"FacebookAndTwitterUsed", {true, false, true, false}, 0, "YoutubeBtn", 2},
    SocialCase{"StoredPastTheEndWraps", {false, false, false, false}, 4, "FacebookBtn", 1},
    SocialCase{"LastOneLeft", {true, true, true, false}, 1, "InstagramBtn", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RateShareTest, AFollowPressOpensThePageAndShowsTheNextButton) {
  ASSERT_TRUE(engine().LoadSceneNow("Startup"));  // the director lives here
  Run(0.1);
  ASSERT_TRUE(engine().LoadSceneNow("MenuScene"));
  Run(0.1);
  SocialBtnsController& s = *SocialBtnsController::instance;
  // Set after both scene loads, so that opening the page starts from Facebook whatever the loads
  // stored.
  Settings().SetInt("ScocialBtnType", 0);
  s.Open();
  ASSERT_TRUE(s.FacebookBtn->activeSelf());
  // The next button must appear from the press itself, with no second Open.
  s.FacebookBtnClick();
  EXPECT_EQ(Settings().GetString("FacebookUsed", "false"), "true");
  EXPECT_TRUE(s.YoutubeBtn->activeSelf());
  EXPECT_FALSE(s.FacebookBtn->activeSelf());
}

TEST_F(RateShareTest, AStartSchedulesExactlyTheIndexedReminder) {
  test::TempDir dir;
  // The clock is fixed before the scene starts, because the due time is counted from it.
  DeviceClock::SetFixedTime(UnixFromCalendar(2027, 1, 1, 9));
  LocalNotifications::Get().SetFile(dir / "notifications.tsv");
  // A leftover entry: the single item expected below shows that a start replaces the old schedule
  // and does not add to it.
  LocalNotifications::Get().Schedule(7, 60, "old", "left from last time");
  Settings().SetInt("Notificationtimerindex", 1);
  ASSERT_TRUE(engine().LoadSceneNow("Startup"));
  auto list = LocalNotifications::Read(dir / "notifications.tsv");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, "Pinfish");
  EXPECT_EQ(list[0].message, " " + NotificationHandler::Instance->Allnotificaiontexts[1]);
  EXPECT_DOUBLE_EQ(list[0].dueUnix, UnixFromCalendar(2027, 1, 7, 9));  // 144 hours
  EXPECT_GE(list[0].id, 0);
  // One below the largest 32-bit signed integer.
  EXPECT_LE(list[0].id, 2147483646);
  // Stopped reminders start from the first text again; an index past the texts schedules nothing.
  Settings().SetInt("Stopnotification", 1);
  ASSERT_TRUE(engine().LoadSceneNow("Startup"));
  list = LocalNotifications::Read(dir / "notifications.tsv");
  ASSERT_EQ(list.size(), 1u);
  // The first text is due after 72 hours: 1 January 09:00 plus three days is 4 January 09:00.
  EXPECT_DOUBLE_EQ(list[0].dueUnix, UnixFromCalendar(2027, 1, 4, 9));
  Settings().SetInt("Stopnotification", 0);
  Settings().SetInt("Notificationtimerindex", 99);
  ASSERT_TRUE(engine().LoadSceneNow("Startup"));
  // The reminder from the previous start must be gone as well, so the old schedule is cleared even
  // when no new one is made.
  EXPECT_TRUE(LocalNotifications::Read(dir / "notifications.tsv").empty());
  // The fixed clock is global and would otherwise carry over into later tests.
  DeviceClock::UseSystemTime();
}

TEST(NotificationsTool, ListsTheScheduleAndSkipsBrokenLines) {
  test::TempDir dir;
  // Fields are separated by tabs: id, due time in Unix seconds, title, message. The message's
  // leading space must survive into the listing.
  test::WriteFile(dir / "notifications.tsv", "12\t1799053200\tPinfish\t Come back\nnot a line\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunNotificationsTool({"list"}, dir.str(), out, err), 0);
  EXPECT_EQ(out.str(), "12\t2027-01-04T09:00:00Z\tPinfish\t Come back\n");
  // The broken line is only counted on the error stream; the exit code stays 0.
  EXPECT_NE(err.str().find("1 line"), std::string::npos);
  std::ostringstream out2, err2;
  EXPECT_EQ(RunNotificationsTool({"clear"}, dir.str(), out2, err2), 2);
  // No schedule yet: nothing listed.
  test::TempDir empty;
  std::ostringstream out3, err3;
  EXPECT_EQ(RunNotificationsTool({"list"}, empty.str(), out3, err3), 0);
  EXPECT_EQ(out3.str(), "");
}

}  // namespace

namespace {

constexpr const char* kDueAndLater =
    "12\t1799053200\tPinfish\t Come back\n"   // 2027-01-04T09:00:00Z
    "13\t1900000000\tPinfish\tLater\n";       // 2030

// A reminder whose time came while the game was closed is reported at the next start and
// kept when no desktop service can show it; one not yet due is left alone.
TEST(DueReminders, AreReportedAndKeptWithoutADesktopService) {
  test::TempDir dir;
  test::WriteFile(dir / "notifications.tsv", kDueAndLater);
  // The run's clock stands more than five days past reminder 12 and years before reminder 13.
  test::RunResult r = test::RunPinfish("--headless --scene MenuScene --seconds 0.2 --clock 2027-01-10T00:00:00Z --data-dir " +
                                       dir.str());
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string log = test::ReadFile(dir / "pinfish.log");
  EXPECT_NE(log.find("reminder 12 is due but not shown (headless); kept scheduled"), std::string::npos) << log;
  EXPECT_EQ(log.find("reminder 13 is due"), std::string::npos) << log;
  EXPECT_EQ(LocalNotifications::Read(dir / "notifications.tsv").size(), 2u);

  // In a window session with no session bus: the same, without asking any service.
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  // The session bus is commonly looked for as a socket in this directory when its address is not
  // set, so it points to the temporary directory, which has none.
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.str().c_str());
  // One minute after reminder 12 falls due, so it is the only one DeliverDue could show.
  DeviceClock::SetFixedTime(1799053200 + 60, 0);
  LocalNotifications::Get().SetFile(dir / "notifications.tsv");
  EXPECT_EQ(LocalNotifications::Get().DeliverDue(false), 0);
  // Both the list in memory and the file must keep the reminder that could not be shown.
  ASSERT_EQ(LocalNotifications::Get().Pending().size(), 2u);
  EXPECT_EQ(LocalNotifications::Read(dir / "notifications.tsv").size(), 2u);
  // The scheduler is a shared object still pointing at this test's temporary file, so it is reset
  // before the next test.
  LocalNotifications::Get().Reset();
  DeviceClock::UseSystemTime();
}

}  // namespace
