// Kill -9 at every write of every payout path: a payout and its claim state are one transaction,
// so after any kill the save holds both or neither, and the next start can never pay again what
// was already paid (nor keep a claim whose coins never came).
//
// The child process plays one payout on a file store whose file layer calls a hook before each
// write; the hook kills the process at write k. Each path is swept over every write it makes,
// on saves of different sizes so the writes land on different pages and log positions.
// Each path gets at least PINFISH_PAYOUT_KILLS kills (170 by default: over 1,000 in all).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/FaultVfs.h"
#include "../ui/UiTestScene.h"
#include "economy/ChestHandler.h"
#include "economy/DailyRewardHandler.h"
#include "economy/DateController.h"
#include "economy/GiftHandler.h"
#include "economy/OfflineEarningsPage.h"
#include "economy/SplRewardHandler.h"
#include "services/StoreManager.h"
#include "economy/UpgradeHandler.h"
#include "economy/WatchToUnlockPopUp.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "platform/time/clock.h"

namespace fs = std::filesystem;
using namespace pf;
using pf::test::FaultVfs;

namespace {

constexpr int kBase = 1000;  // coins before every payout

enum class Outcome { NotPaid, Paid, PaidNotClaimed, ClaimedNotPaid };

struct PayoutPath {
  const char* name;
  // The save before the payout (written with the global store open).
  std::function<void()> prepare;
  // In the child: builds the page and returns the payout itself.
  std::function<std::function<void()>(class PayoutKillTest&)> build;
  // With the global store open on the save after the child ended.
  std::function<Outcome()> judge;
  // Game time for what the payout credits later.
  double settle = 0.1;
};

Outcome Judge(bool paid, bool claimed) {
  if (paid == claimed) return paid ? Outcome::Paid : Outcome::NotPaid;
  return paid ? Outcome::PaidNotClaimed : Outcome::ClaimedNotPaid;
}

int Coins() { return Settings().GetInt(GameEnums::totalCoins, 0); }
bool OwnsFish(int f) {
  std::vector<bool> owned = ArrayPrefs::GetBoolArray(GameEnums::charactersBought);
  return f < static_cast<int>(owned.size()) && owned[static_cast<size_t>(f)];
}

class PayoutKillTest : public UiTestScene {
 public:
  using UiTestScene::Make;
  using UiTestScene::MakeAdObjects;
  FakeAdsService* Ads() { return ads; }
  static void Frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine().Frame(1.0f / 60);
  }

 protected:
  void SetUp() override {
    UiTestScene::SetUp();
    StoreManager::ResetRunState();
    UpgradeHandler::ResetRunState();
    DeviceClock::SetFixedTime(UnixFromCalendar(2027, 1, 1, 9, 0, 0), 0);
  }
  void TearDown() override {
    SettingsStore::Close();
    DeviceClock::UseSystemTime();
    StoreManager::ResetRunState();
    UpgradeHandler::ResetRunState();
    UiTestScene::TearDown();
  }

  // One run of `path` in a child, killed at write `killAt` (never when 0). Returns the writes
  // the payout made (when it was not killed), or -1 when it was killed.
  int RunChild(const PayoutPath& path, const std::string& dir, int killAt) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      FaultVfs::Install();
      SettingsStore::Open(dir);
      std::function<void()> pay = path.build(*this);
      static std::atomic<int> writes{0};
      writes = 0;
      FaultVfs::beforeWrite = [killAt] {
        if (++writes == killAt) kill(getpid(), SIGKILL);
      };
      pay();
      Frames(path.settle);  // delayed credits land
      SettingsStore::Close();
      FaultVfs::beforeWrite = nullptr;
      int n = writes.load();
      if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
      _exit(0);
    }
    close(fds[1]);
    int n = -1;
    if (read(fds[0], &n, sizeof n) != sizeof n) n = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? n : -2;
  }

  void Prepare(const PayoutPath& path, const std::string& dir, int padding) {
    fs::remove_all(dir);
    ASSERT_TRUE(SettingsStore::Open(dir));
    Settings().SetInt(GameEnums::totalCoins, kBase);
    // Saves of different sizes: the payout's pages and log frames fall elsewhere each sweep.
    Settings().BeginBatch();
    for (int i = 0; i < padding; ++i) Settings().SetString("pad" + std::to_string(i), std::string(90, 'p'));
    Settings().EndBatch();
    path.prepare();
    SettingsStore::Close();
  }

  Outcome JudgeSave(const PayoutPath& path, const std::string& dir) {
    SettingsStore::Open(dir);
    StoreManager::ResetRunState();
    Outcome o = path.judge();
    SettingsStore::Close();
    return o;
  }
};

std::vector<PayoutPath> Paths() {
  std::vector<PayoutPath> p;
  p.push_back({"free gift", [] { Settings().SetInt("GiftRewardIndex", 0); },
               [](PayoutKillTest& t) -> std::function<void()> {
                 GameObject* holder = t.Make("Gift");
                 auto* g = holder->AddComponent<GiftHandler>();
                 g->MainObj = t.Make("Page", holder);
                 g->ClaimFreeBtn = t.Make("Free", g->MainObj.get());
                 g->ClaimWatchBtn = t.Make("Watch", g->MainObj.get());
                 holder->SetActive(true);
                 g->Open();
                 return [g] { g->ClaimBtnClick(); };
               },
               [] { return Judge(Coins() == kBase + 500, Settings().GetInt("GiftRewardIndex") == 1); }});
  p.push_back({"seven-day reward", [] { Settings().SetInt(DailyRewardHandler::kRewardDayKey, 2); },
               [](PayoutKillTest& t) -> std::function<void()> {
                 GameObject* holder = t.Make("DailyReward");
                 auto* h = holder->AddComponent<DailyRewardHandler>();
                 h->MainObj = t.Make("Page", holder);
                 h->DailyRewards = {100, 200, 300, 400, 500, 600, 700};
                 holder->SetActive(true);
                 h->Open();
                 return [h] { h->ClaimBtnClick(); };
               },
               [] {
                 return Judge(Coins() == kBase + 300, Settings().GetInt(DailyRewardHandler::kRewardDayKey) == 3);
               }});
  p.push_back({"special offer", [] { Settings().SetInt("SplRewardHandlerStatus", 0); },
               [](PayoutKillTest& t) -> std::function<void()> {
                 GameObject* holder = t.Make("Special");
                 auto* s = holder->AddComponent<SplRewardHandler>();
                 s->MainObj = t.Make("Page", holder);
                 for (int i = 0; i < 4; ++i)
                   s->SplFreeOfferBtns.push_back(t.Make("Offer" + std::to_string(i), s->MainObj.get(), true)->AddComponent<Button>());
                 holder->SetActive(true);
                 s->Open();
                 return [s] { s->RewardSuccessCall(0); };
               },
               [] { return Judge(Coins() == kBase + 1000, Settings().GetInt("SplRewardHandlerStatus") == 1); }});
  p.push_back({"chest", [] { Settings().SetInt(GameEnums::keysCollected, 3); },
               [](PayoutKillTest& t) -> std::function<void()> {
                 GameObject* holder = t.Make("Chests");
                 auto* h = holder->AddComponent<ChestHandler>();
                 h->Page = t.Make("Page", holder);
                 GameObject* grid = t.Make("ChestGrid", h->Page.get(), true);
                 h->chestGrid = grid;
                 GameObject* c = t.Make("Chest0", grid, true);
                 c->AddComponent<RectTransform>();
                 auto* button = c->AddComponent<Button>();
                 holder->SetActive(true);
                 h->Open();
                 return [h, button] { h->OpenChest(button); };
               },
               [] {
                 // The prize is drawn: paid means credited or owed to the next start.
                 const int owed = Settings().GetInt(StoreManager::kOwedKey, 0);
                 return Judge(Coins() + owed > kBase, Settings().GetInt(GameEnums::keysCollected) == 0);
               },
               2.2});
  p.push_back({"unlock video",
               [] {
                 std::vector<bool> owned(9, false);
                 owned[0] = true;
                 ArrayPrefs::SetBoolArray(GameEnums::charactersBought, owned);
               },
               [](PayoutKillTest& t) -> std::function<void()> {
                 t.MakeAdObjects();
                 GameObject* holder = t.Make("WatchToUnlock");
                 auto* w = holder->AddComponent<WatchToUnlockPopUp>();
                 w->Page = t.Make("Page", holder);
                 w->PopUp = t.Make("PopUp", w->Page.get(), true);
                 w->WatchTounlockPop = t.Make("Offer", w->PopUp.get());
                 w->CongratulationsPop = t.Make("Congrats", w->PopUp.get());
                 w->UnlockUpgradeIndexs = {7};
                 holder->SetActive(true);
                 w->Open();
                 AdId v = t.Ads()->Latest(AdFormat::Rewarded);
                 t.Ads()->CompleteLoad(v);
                 PayoutKillTest::Frames(0.05);
                 return [w, v, &t] {
                   w->WatchToUnlockBtnClick();
                   t.Ads()->EarnReward(v);
                   t.Ads()->Close(v);
                   PayoutKillTest::Frames(0.05);
                 };
               },
               [] { return Judge(OwnsFish(7), Settings().GetInt("Sportbike_7") == 1); }});
  p.push_back({"offline earnings",
               [] { Settings().SetString(DateController::kOfflineEarningsKey, "stale"); },
               [](PayoutKillTest& t) -> std::function<void()> {
                 GameObject* holder = t.Make("Offline");
                 auto* o = holder->AddComponent<OfflineEarningsPage>();
                 o->Page = t.Make("Page", holder);
                 holder->SetActive(true);
                 o->Open(3.5);  // stamps the clock: offered once, paid or not
                 DeviceClock::Jump(60);
                 return [o] { o->ClaimBtnClick(); };
               },
               [] {
                 // Claimed: stamped at the claim (a minute after the offer).
                 const std::string stamp = Settings().GetString(DateController::kOfflineEarningsKey);
                 const std::string claimTime = EncodeTimeStamp(DeviceClock::NowTicks() + 60 * kTicksPerSecond);
                 return Judge(Coins() == kBase + OfflineEarningsPage::EarningsFor(3.5, 200), stamp == claimTime);
               }});
  return p;
}

class PayoutKillPathTest : public PayoutKillTest, public ::testing::WithParamInterface<int> {};

TEST_P(PayoutKillPathTest, EveryKillInsideThePayoutPaysOnceOrNotAtAll) {
  SetLogToStderr(false);
  const char* env = std::getenv("PINFISH_PAYOUT_KILLS");
  const int perPath = env && *env ? std::atoi(env) : 170;
  const PayoutPath path = Paths()[static_cast<size_t>(GetParam())];
  pf::test::TempDir tmp("pf_payout");
  const std::string dir = tmp / "data";
  int kills = 0, notPaid = 0, paid = 0, doubled = 0, lost = 0;
  for (int sweep = 0; kills < perPath && sweep < 10 * perPath; ++sweep) {
    Prepare(path, dir, sweep * 3);
    const int writes = RunChild(path, dir, 0);
    ASSERT_GT(writes, 0) << "the payout wrote nothing";
    ASSERT_EQ(JudgeSave(path, dir), Outcome::Paid) << "an uninterrupted payout pays";
    for (int k = 1; k <= writes; ++k) {
      Prepare(path, dir, sweep * 3);
      if (RunChild(path, dir, k) != -1) continue;  // the writes of a run vary a little
      ++kills;
      switch (JudgeSave(path, dir)) {
        case Outcome::NotPaid: ++notPaid; break;
        case Outcome::Paid: ++paid; break;
        case Outcome::PaidNotClaimed: ++doubled; break;
        case Outcome::ClaimedNotPaid: ++lost; break;
      }
    }
  }
  std::printf("%s: %d kills: %d before the payout, %d after it, %d paid but unclaimed, %d claimed but unpaid\n",
              path.name, kills, notPaid, paid, doubled, lost);
  EXPECT_GE(kills, perPath);
  EXPECT_GT(notPaid, 0);
  EXPECT_GT(paid, 0);
  EXPECT_EQ(doubled, 0) << "a paid payout whose claim was lost pays again at the next start";
  EXPECT_EQ(lost, 0);
  SetLogToStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Paths, PayoutKillPathTest, ::testing::Range(0, 6), [](const auto& info) {
  std::string name = Paths()[static_cast<size_t>(info.param)].name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
