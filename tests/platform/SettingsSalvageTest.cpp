// Salvage reads what the damaged file still holds: a destroyed header is rebuilt from the pages,
// every b-tree page is searched for cells that parse, and the log's count of lost rows is the
// count a reader makes by comparing the keys. A -wal with a damaged frame keeps the commits
// before it and is kept aside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>

#include "../support/TestSupport.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"

namespace fs = std::filesystem;
using pf::SettingsStore;

namespace {

constexpr size_t kPage = 4096;

std::string Bytes(const fs::path& p) { return pf::test::ReadFile(p); }
void Put(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }

uint32_t Be16(const std::string& b, size_t at) { return (uint32_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]); }

// A store of `n` keys of all three kinds, wholly in its main file.
std::map<std::string, std::string> MakeStore(const std::string& db, int n) {
  std::map<std::string, std::string> values;
  {
    auto s = SettingsStore::OpenFile(db);
    s->BeginBatch();
    for (int i = 0; i < n; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "key%04d", i);
      if (i % 3 == 0) s->SetInt(key, i * 7 - 100);
      else if (i % 3 == 1) s->SetFloat(key, i * 0.25f);
      else s->SetString(key, std::string(5 + i % 40, char('a' + i % 26)));
      pf::SettingsStore::Entry e;
      s->Lookup(key, e);
      values[key] = e.ValueText();
    }
    s->EndBatch();
  }
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  return values;
}

// Leaf pages of the settings table (page numbers, 1-based).
std::vector<size_t> LeafPages(const std::string& b) {
  std::vector<size_t> out;
  for (size_t n = 2; n * kPage <= b.size(); ++n)
    if (uint8_t(b[(n - 1) * kPage]) == 0x0A && Be16(b, (n - 1) * kPage + 3) > 0) out.push_back(n);
  return out;
}

struct Outcome {
  int saved = -1, loggedLost = -1;
  int missing = 0;  // keys of the original store not in the new one: counted here, not by the store
  int changed = 0;  // keys back with another value (a number in a cell the damage cut into)
  bool unknownPagesSaid = false;
};

Outcome OpenAndCount(const pf::test::TempDir& dir, const std::map<std::string, std::string>& values) {
  pf::ClearLogHistory();
  Outcome o;
  auto s = SettingsStore::OpenFile(dir / "settings.db");
  EXPECT_NE(s, nullptr);
  if (!s) return o;
  for (const auto& [k, v] : values) {
    pf::SettingsStore::Entry e;
    if (!s->Lookup(k, e)) ++o.missing;
    else if (e.ValueText() != v) ++o.changed;
  }
  std::smatch m;
  const std::string log = pf::LogHistory();
  if (std::regex_search(log, m, std::regex("saved (\\d+) keys into a fresh store, (\\d+) lost"))) {
    o.saved = std::stoi(m[1]);
    o.loggedLost = std::stoi(m[2]);
  }
  o.unknownPagesSaid = log.find("how many rows cannot be told") != std::string::npos;
  return o;
}

struct DamageCase {
  const char* name;
  int keys;
  void (*damage)(std::string& bytes);
  bool everyRowBack;
};

void ZeroHeader(std::string& b) { std::fill(b.begin(), b.begin() + 100, '\0'); }
// Random bytes over a leaf page's header and cell pointers: the cells themselves are intact.
void ScrambleLeafHead(std::string& b) {
  std::vector<size_t> leaves = LeafPages(b);
  ASSERT_FALSE(leaves.empty());
  std::mt19937 rng(5);
  const size_t at = (leaves[leaves.size() / 2] - 1) * kPage;
  for (size_t i = 0; i < 300; ++i) b[at + i] = char(rng());
}
// Random bytes over the middle of a leaf page: some cells are gone.
void ScrambleLeafMiddle(std::string& b) {
  std::vector<size_t> leaves = LeafPages(b);
  ASSERT_FALSE(leaves.empty());
  std::mt19937 rng(9);
  const size_t at = (leaves[leaves.size() / 2] - 1) * kPage + 2600;
  for (size_t i = 0; i < 700; ++i) b[at + i] = char(rng());
}
void ZeroHeaderAndScrambleLeafHead(std::string& b) {
  ScrambleLeafHead(b);
  ZeroHeader(b);
}

class SettingsSalvageTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override { pf::SetLogToStderr(false); }
  void TearDown() override { pf::SetLogToStderr(true); }
};

TEST_P(SettingsSalvageTest, EveryIntactRowComesBackAndTheLossIsCountedRight) {
  const DamageCase& c = GetParam();
  pf::test::TempDir dir("pf_salvage");
  const auto values = MakeStore(dir / "settings.db", c.keys);
  std::string bytes = Bytes(dir / "settings.db");
  c.damage(bytes);
  Put(dir / "settings.db", bytes);

  Outcome o = OpenAndCount(dir, values);
  EXPECT_EQ(o.saved, c.keys - o.missing) << pf::LogHistory();
  EXPECT_EQ(o.loggedLost, o.missing) << pf::LogHistory();
  if (c.everyRowBack) {
    EXPECT_EQ(o.missing, 0);
    EXPECT_EQ(o.changed, 0);
  } else {
    EXPECT_GT(o.missing, 0);
    // Random bytes over a number look like a number: the one cell cut at the edge of the damage.
    EXPECT_LE(o.changed, 1);
  }
  EXPECT_FALSE(o.unknownPagesSaid) << pf::LogHistory();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SettingsSalvageTest,
    ::testing::Values(DamageCase{"ZeroedHeader17", 17, ZeroHeader, true},
                      DamageCase{"ZeroedHeader3000", 3000, ZeroHeader, true},
                      DamageCase{"ScrambledDataPageHead17", 17, ScrambleLeafHead, true},
                      DamageCase{"ScrambledLeafHead3000", 3000, ScrambleLeafHead, true},
                      DamageCase{"ZeroedHeaderAndScrambledLeaf3000", 3000, ZeroHeaderAndScrambleLeafHead, true},
                      DamageCase{"ScrambledLeafMiddle3000", 3000, ScrambleLeafMiddle, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A store cut to its first page lost a page of rows; the log says so instead of "0 lost".
TEST(SettingsSalvage, TruncatedStoreSaysItsRowsCannotBeCounted) {
  pf::SetLogToStderr(false);
  pf::test::TempDir dir("pf_salvage_cut");
  const auto values = MakeStore(dir / "settings.db", 17);
  std::string bytes = Bytes(dir / "settings.db");
  bytes.resize(kPage);
  Put(dir / "settings.db", bytes);
  Outcome o = OpenAndCount(dir, values);
  EXPECT_EQ(o.missing, 17);
  EXPECT_TRUE(o.unknownPagesSaid) << pf::LogHistory();
  pf::SetLogToStderr(true);
}

// Forty commits in the -wal, one frame in the middle damaged: the nineteen commits before it stay,
// the log goes aside as -wal.damaged, and the line says twenty-one were dropped.
TEST(SettingsSalvage, DamagedWalFrameKeepsTheCommitsBeforeIt) {
  pf::SetLogToStderr(false);
  pf::ClearLogHistory();
  pf::test::TempDir dir("pf_salvage_wal");
  const std::string db = dir / "settings.db";
  { auto s = SettingsStore::OpenFile(db); }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr);
  for (int i = 1; i <= 40; ++i)
    sqlite3_exec(raw, ("INSERT INTO settings VALUES('commit" + std::to_string(i) + "', 1, " + std::to_string(i) + ", NULL, NULL)").c_str(),
                 nullptr, nullptr, nullptr);
  // Copies taken while the writer is open: closing it would fold the log into the file.
  const std::string main = Bytes(db), wal = Bytes(db + "-wal");
  sqlite3_close(raw);
  ASSERT_EQ(wal.size(), 32 + 40 * (24 + kPage)) << "one frame per commit";
  std::string damaged = wal;
  damaged[32 + 19 * (24 + kPage) + 24 + 2000] ^= 0x5a;  // the twentieth frame's page
  Put(db, main);
  Put(db + "-wal", damaged);
  fs::remove(db + "-shm");

  auto s = SettingsStore::OpenFile(db);
  ASSERT_NE(s, nullptr);
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(s->HasKey("commit" + std::to_string(i)), i < 20) << i;
  EXPECT_EQ(Bytes(db + "-wal.damaged"), damaged);
  EXPECT_NE(pf::LogHistory().find("kept the 19 commits before it, dropped 21 after it"), std::string::npos)
      << pf::LogHistory();
  pf::SetLogToStderr(true);
}

}  // namespace

namespace {

// A store whose table has another shape is not ours to change: it is set aside byte for byte.
TEST(SettingsSalvage, ATableOfAnotherShapeIsSetAsideUntouched) {
  pf::SetLogToStderr(false);
  pf::ClearLogHistory();
  pf::test::TempDir dir("pf_salvage_shape");
  const std::string db = dir / "settings.db";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  sqlite3_exec(raw, "CREATE TABLE settings(name TEXT, value BLOB); INSERT INTO settings VALUES('totalCoins', 5);",
               nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  const std::string before = Bytes(db);
  auto s = SettingsStore::OpenFile(db);
  ASSERT_NE(s, nullptr);
  s.reset();
  std::string aside;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find(".salvaged") == std::string::npos)
      aside = e.path().string();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(Bytes(aside), before) << "journal mode and version are left as they were";
  EXPECT_NE(pf::LogHistory().find("the settings table has other columns (name,value)"), std::string::npos)
      << pf::LogHistory();
  pf::SetLogToStderr(true);
}

}  // namespace
