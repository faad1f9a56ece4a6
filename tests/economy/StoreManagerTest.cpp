// The coin wallet: clamping, the change notification and stored values that are not a balance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/StoreManager.h"
#include "game/GameEnums.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"

using pf::Settings;

namespace {

// StoreManager is used through statics alone, so the held balance would carry over from one test
// to the next; the run state is therefore reset both before and after each test.
class StoreManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SettingsStore::Close();  // a fresh in-memory store
    StoreManager::ResetRunState();
    // CountLines reads the log history rather than stderr, so stderr can stay silent. The history
    // is cleared here so that counts cover the current test alone.
    pf::SetLogToStderr(false);
    pf::ClearLogHistory();
  }
  void TearDown() override {
    StoreManager::ResetRunState();
    pf::SetLogToStderr(true);
  }
  // The default of -1 tells a missing key from a stored balance of 0.
  static int Stored() { return Settings().GetInt(GameEnums::totalCoins, -1); }
  // Counts matches of the needle, not lines: a line that holds it twice counts as two. The search
  // resumes one character after each hit.
  static int CountLines(const std::string& needle) {
    const std::string& log = pf::LogHistory();
    int n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(StoreManagerTest, FirstLaunchReadsZeroAndWritesNothing) {
  EXPECT_EQ(StoreManager::GetCoins(), 0);
  EXPECT_FALSE(Settings().HasKey(GameEnums::totalCoins));
}

// Results are held within 0 and 2147483647 in both directions. 2147483000 + 1000 would be
// 2147484000, which does not fit an int, so the maximum is kept; 100 minus -2147483647 would end
// 100 above the maximum and is cut the same way.
TEST_F(StoreManagerTest, CreditsAndChargesStayInRange) {
  struct Case {
    int start;
    bool deduct;
    int amount;
    int expected;
  } cases[] = {
      {200, false, -500, 0},
      {500, true, 700, 0},
      {2147483000, false, 1000, 2147483647},
      {2147483647, false, 2147483647, 2147483647},
      {100, true, -2147483647, 2147483647},  // a negative charge credits, still clamped
      {0, false, 0, 0},
      {1250, false, 148, 1398},
      {2000, true, 2000, 0},
  };
  for (const Case& c : cases) {
    Settings().SetInt(GameEnums::totalCoins, c.start);
    // Reading takes up the balance just stored, although the case before left another one in the
    // wallet. The charge or credit below then starts from it.
    ASSERT_EQ(StoreManager::GetCoins(), c.start);
    if (c.deduct)
      StoreManager::DeductCoins(c.amount);
    else
      StoreManager::AddCoins(c.amount, false);
    // The held balance and the stored one are checked apart, because a change may reach one and
    // miss the other.
    EXPECT_EQ(StoreManager::totalCoins, c.expected) << c.start << (c.deduct ? " - " : " + ") << c.amount;
    EXPECT_EQ(Stored(), c.expected) << c.start << (c.deduct ? " - " : " + ") << c.amount;
  }
}

// A charge does not read the store again: 900 held minus 100 leaves 800. Starting from the stored
// 50 would have clamped to 0.
TEST_F(StoreManagerTest, DeductStartsFromTheHeldBalance) {
  Settings().SetInt(GameEnums::totalCoins, 900);
  StoreManager::GetCoins();
  Settings().SetInt(GameEnums::totalCoins, 50);  // changed behind the wallet's back
  StoreManager::DeductCoins(100);
  EXPECT_EQ(Stored(), 800);
}

// Handlers run in the order they were added and after the new balance is stored. The second one
// records the negated stored value, so the two can be told apart: a credit of 300 gives 300, then
// -300. With the first removed, a charge of 100 adds only -200.
TEST_F(StoreManagerTest, HandlersSeeTheStoredBalanceAndCanBeRemoved) {
  std::vector<int> seen;
  int a = StoreManager::coinsUpdatedEvent.Add([&] { seen.push_back(StoreManager::GetCoins()); });
  int b = StoreManager::coinsUpdatedEvent.Add([&] { seen.push_back(-Stored()); });
  StoreManager::AddCoins(300, true);
  EXPECT_EQ(seen, (std::vector<int>{300, -300}));

  StoreManager::coinsUpdatedEvent.Remove(a);
  StoreManager::DeductCoins(100);
  EXPECT_EQ(seen, (std::vector<int>{300, -300, -200}));

  StoreManager::coinsUpdatedEvent.Remove(b);
  EXPECT_TRUE(StoreManager::coinsUpdatedEvent.Empty());
  StoreManager::AddCoins(1, false);
  EXPECT_EQ(seen.size(), 3u);
}

// Removing a handler during the notification must not make the event skip the one after it, so two
// credits give 1 call and 2 calls. The token is captured by reference because Add returns it only
// after the lambda has been built.
TEST_F(StoreManagerTest, AHandlerMayRemoveItselfWhileRunning) {
  int calls = 0;
  int token = 0;
  token = StoreManager::coinsUpdatedEvent.Add([&] {
    ++calls;
    StoreManager::coinsUpdatedEvent.Remove(token);
  });
  int other = 0;
  StoreManager::coinsUpdatedEvent.Add([&] { ++other; });
  StoreManager::AddCoins(5, false);
  StoreManager::AddCoins(5, false);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(other, 2);
}

// What a hand-edited or damaged store may hold under the key, and what it reads as.
TEST_F(StoreManagerTest, StoredValuesThatAreNotABalanceReadClampedOrDefault) {
  struct Case {
    const char* name;
    void (*store)();
    int expected;
  } cases[] = {
      {"negative int", [] { Settings().SetInt(GameEnums::totalCoins, -40); }, 0},
      {"text above range", [] { Settings().SetString(GameEnums::totalCoins, "99999999999999999999999"); }, 2147483647},
      {"text number", [] { Settings().SetString(GameEnums::totalCoins, " 1200 "); }, 1200},
      {"text negative", [] { Settings().SetString(GameEnums::totalCoins, "-7"); }, 0},
      {"text word", [] { Settings().SetString(GameEnums::totalCoins, "lots"); }, 0},
      {"empty text", [] { Settings().SetString(GameEnums::totalCoins, ""); }, 0},
      {"fraction", [] { Settings().SetFloat(GameEnums::totalCoins, 12.5f); }, 0},
      {"float above range", [] { Settings().SetFloat(GameEnums::totalCoins, 1e12f); }, 2147483647},
      {"whole float", [] { Settings().SetFloat(GameEnums::totalCoins, 300.0f); }, 300},
  };
  for (const Case& c : cases) {
    // Called by hand so that each case gets an empty store, a reset wallet and a cleared log;
    // without it the count of one report would depend on the cases before.
    SetUp();
    // An unrelated key, checked again below to show that a bad balance does not cost the rest of
    // the store.
    Settings().SetInt("challangesDone", 9);
    c.store();
    pf::SettingsStore::Entry before;
    ASSERT_TRUE(Settings().Lookup(GameEnums::totalCoins, before));
    // Three reads give the same value but a single report in the log.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StoreManager::GetCoins(), c.expected) << c.name;
    EXPECT_EQ(CountLines("is not a balance"), 1) << c.name;
    // Reading leaves the store alone; the next credit writes a clean balance.
    pf::SettingsStore::Entry after;
    ASSERT_TRUE(Settings().Lookup(GameEnums::totalCoins, after));
    EXPECT_EQ(after.ValueText(), before.ValueText()) << c.name;
    EXPECT_EQ(Settings().GetInt("challangesDone"), 9) << c.name;
    StoreManager::AddCoins(10, false);
    // The sum is done in long long, since 2147483647 + 10 would overflow an int. A stored "lots"
    // reads as 0 and becomes 10 after the credit.
    EXPECT_EQ(Stored(), std::min(c.expected + 10LL, 2147483647LL)) << c.name;
  }
}

TEST_F(StoreManagerTest, AGoodBalanceLogsNothing) {
  Settings().SetInt(GameEnums::totalCoins, 75);
  EXPECT_EQ(StoreManager::GetCoins(), 75);
  EXPECT_EQ(CountLines("StoreManager"), 0);
}

}  // namespace
