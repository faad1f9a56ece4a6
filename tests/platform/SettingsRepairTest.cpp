// What a crash, a hand edit, another process or real damage can do to the save, and what the
// store makes of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/SettingsTool.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using pf::SettingsStore;

namespace {

class SettingsRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetLogToStderr(false);
    pf::ClearLogHistory();
  }
  void TearDown() override {
    SettingsStore::Close();
    pf::SetLogToStderr(true);
  }
  std::string Db() const { return (dir_ / "settings.db").string(); }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // 306 keys and "challangesDone", checkpointed into the main file (no -wal left).
  void WriteManyKeys() {
    {
      auto s = SettingsStore::OpenFile(Db());
      ASSERT_NE(s, nullptr);
      for (int i = 0; i < 306; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "key%03d", i);
        s->SetString(k, std::string(30 + i % 50, 'x'));
      }
      s->SetInt("challangesDone", 9);
    }
    Exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;");
  }
  static int SavedFromLog() {
    std::smatch m;
    std::string log = pf::LogHistory();
    return std::regex_search(log, m, std::regex("saved (\\d+) keys")) ? std::stoi(m[1]) : -1;
  }
  pf::test::TempDir tmp_{"pf-repair"};
  const fs::path dir_ = tmp_.path();
};

// A crash in the middle of a rollback-journal transaction leaves a hot journal: opening rolls it
// back and keeps using the file, rather than calling it damaged and playing from memory.
TEST_F(SettingsRepairTest, HotJournalIsRolledBackAndTheFileIsUsed) {
  Exec("PRAGMA journal_mode=DELETE; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL "
       "CHECK(kind IN (1,2,3)), ivalue INTEGER, fvalue REAL, svalue TEXT) WITHOUT ROWID;"
       "INSERT INTO settings VALUES('challangesDone', 1, 6, NULL, NULL);");
  pid_t pid = fork();
  if (pid == 0) {
    // A transaction big enough to spill into the file, then a kill with the journal hot.
    sqlite3* db = nullptr;
    sqlite3_open(Db().c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE settings SET ivalue=7;", nullptr, nullptr, nullptr);
    for (int i = 0; i < 2000; ++i) {
      std::string sql = "INSERT INTO settings VALUES('k" + std::to_string(i) + "', 3, NULL, NULL, '" +
                        std::string(200, 'z') + "')";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(fs::exists(Db() + "-journal")) << "the child did not leave a hot journal";

  ASSERT_TRUE(SettingsStore::Open(dir_.string())) << pf::LogHistory();
  EXPECT_TRUE(pf::Settings().IsPersistent());
  EXPECT_EQ(pf::Settings().GetInt("challangesDone"), 6);
  EXPECT_FALSE(pf::Settings().HasKey("k0"));
  EXPECT_EQ(pf::LogHistory().find("will not be kept"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// A damaged file is moved aside (kept) and every row that can still be read comes along.
TEST_F(SettingsRepairTest, DamagedStoreIsSalvagedIntoTheFreshOne) {
  struct Case {
    const char* name;
    void (*damage)(std::string& bytes);
    int atLeast;
  } cases[] = {
      {"512 random bytes over the middle",
       [](std::string& b) {
         std::mt19937 rng(3);
         size_t mid = b.size() / 2;
         for (size_t i = 0; i < 512; ++i) b[mid + i] = static_cast<char>(rng());
       },
       250},
      {"truncated to half", [](std::string& b) { b.resize(b.size() / 2); }, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pf::ClearLogHistory();
    WriteManyKeys();
    std::string bytes;
    {
      std::ifstream in(Db(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    c.damage(bytes);
    std::ofstream(Db(), std::ios::binary | std::ios::trunc) << bytes;

    ASSERT_TRUE(SettingsStore::Open(dir_.string()));
    auto& s = pf::Settings();
    EXPECT_TRUE(s.IsPersistent());
    EXPECT_EQ(s.GetInt("challangesDone", 1), 9);
    int saved = SavedFromLog();
    EXPECT_GE(saved, c.atLeast) << pf::LogHistory();
    EXPECT_EQ(static_cast<int>(s.All().size()), saved);
    EXPECT_NE(pf::LogHistory().find(" lost"), std::string::npos) << pf::LogHistory();
    int asideCount = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.find("settings.db.corrupt-") != 0) continue;
      if (name.size() > 9 && name.compare(name.size() - 9, 9, ".salvaged") == 0) {
        EXPECT_EQ(fs::file_size(e.path()), 0u) << "the mark that its rows were saved";
        continue;
      }
      ++asideCount;
      std::ifstream in(e.path(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "the damaged file is kept as it was";
    }
    EXPECT_EQ(asideCount, 1);
    // The salvaged rows are really in the file, not only in memory.
    SettingsStore::Close();
    auto again = SettingsStore::OpenFile(Db());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInt("challangesDone", 1), 9);
    EXPECT_EQ(static_cast<int>(again->All().size()), saved);
  }
}

// Another process holding the write lock: sets are kept in memory, one line says so, and the
// background writer saves them all once the lock is gone.
TEST_F(SettingsRepairTest, LockedStoreKeepsWritesAndRetries) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  ASSERT_TRUE(s.SetInt("totalCoins", 1));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // The first refused set queues; every later one queues behind it without touching the
  // locked file, so the frame waits on the lock once at most (bench_settings times it).
  for (int i = 2; i <= 50; ++i) EXPECT_FALSE(s.SetInt("totalCoins", i)) << i;
  EXPECT_FALSE(s.SetString("name", "Bubbles"));
  s.DeleteKey("name");
  EXPECT_FALSE(s.SetInt("challangesDone", 3));
  EXPECT_EQ(s.GetInt("totalCoins"), 50);  // reads see the kept value at once
  EXPECT_GT(s.PendingWrites(), 0u);
  size_t lines = 0;
  for (size_t at = 0; (at = pf::LogHistory().find("keeping changes in memory", at)) != std::string::npos; ++at)
    ++lines;
  EXPECT_EQ(lines, 1u) << pf::LogHistory();

  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // The background writer takes them once the lock is gone; waiting here is only for the test.
  for (int i = 0; i < 300 && s.PendingWrites() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s.PendingWrites(), 0u);
  auto other = SettingsStore::OpenFile(Db());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetInt("totalCoins"), 50);
  EXPECT_EQ(other->GetInt("challangesDone"), 3);
  EXPECT_FALSE(other->HasKey("name"));
}

// Hand-edited rows of the wrong kind or form read as the default with one line naming the key
// and are listed as unreadable; a garbage -wal is reported.
TEST_F(SettingsRepairTest, HandEditedRowsReadAsDefaultWithOneLine) {
  { ASSERT_NE(SettingsStore::OpenFile(Db()), nullptr); }
  Exec("INSERT INTO settings VALUES('totalCoins', 1, 'abc', NULL, NULL);"
       "INSERT INTO settings VALUES('challangesDone', 3, NULL, NULL, '4');"
       "INSERT INTO settings VALUES('volume', 2, NULL, 'loud', NULL);"
       "INSERT INTO settings VALUES('help1', 1, 1, NULL, NULL);");
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  EXPECT_EQ(s.GetInt("totalCoins", 5), 5);
  EXPECT_EQ(s.GetInt("totalCoins", 5), 5);
  EXPECT_EQ(s.GetInt("challangesDone", 1), 1);
  EXPECT_EQ(s.GetFloat("volume", 0.5f), 0.5f);
  EXPECT_EQ(s.GetInt("help1"), 1);
  const std::string log = pf::LogHistory();
  for (const char* key : {"'totalCoins'", "'challangesDone'", "'volume'"}) {
    size_t first = log.find(key);
    EXPECT_NE(first, std::string::npos) << key << "\n" << log;
    EXPECT_EQ(log.find(key, first + 1), std::string::npos) << "one line per key: " << key << "\n" << log;
  }
  EXPECT_EQ(log.find("help1"), std::string::npos);
  SettingsStore::Close();

  std::ostringstream out, err;
  ASSERT_EQ(RunSettingsTool({"list"}, dir_.string(), out, err), 0);
  EXPECT_NE(out.str().find("totalCoins\tunreadable\tan int row holding the text 'abc'"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("challangesDone\tstring\t4"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("volume\tunreadable"), std::string::npos) << out.str();
  std::ostringstream out2, err2;
  EXPECT_EQ(RunSettingsTool({"get", "totalCoins"}, dir_.string(), out2, err2), 1);
  EXPECT_EQ(err2.str().find("no key"), std::string::npos) << err2.str();
  EXPECT_NE(err2.str().find("cannot read"), std::string::npos) << err2.str();
}

TEST_F(SettingsRepairTest, GarbageWalIsReportedAndSetAside) {
  {
    auto s = SettingsStore::OpenFile(Db());
    ASSERT_NE(s, nullptr);
    s->SetInt("challangesDone", 4);
  }
  std::ofstream(Db() + "-wal", std::ios::binary) << std::string(5000, 'G');
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  EXPECT_EQ(pf::Settings().GetInt("challangesDone"), 4);
  EXPECT_NE(pf::LogHistory().find("is not a write-ahead log"), std::string::npos) << pf::LogHistory();
  EXPECT_TRUE(fs::exists(Db() + "-wal.ignored"));
}

// Reads are served from memory: a value written behind the store's back is not seen until the
// next open, and a get does not touch the file.
TEST_F(SettingsRepairTest, ReadsComeFromMemoryAndSetsReachTheFile) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  ASSERT_TRUE(s.SetInt("challangesDone", 2));
  Exec("UPDATE settings SET ivalue = 8 WHERE key = 'challangesDone'");
  EXPECT_EQ(s.GetInt("challangesDone"), 2);
  auto other = SettingsStore::OpenFile(Db());
  EXPECT_EQ(other->GetInt("challangesDone"), 8);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
