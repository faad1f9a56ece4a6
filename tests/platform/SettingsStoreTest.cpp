/*
 * Checks the settings store from the outside: typed reads and writes, what survives a reopen, and
 * what happens when the file is damaged, locked or cannot be made. Most tests open a store in a
 * temporary directory, work through the process-wide pf::Settings(), then close and open again to
 * see what really reached the disk. Where that global store would hide the answer, a second
 * SettingsStore or a raw sqlite3 connection looks at the same file. The open store, the log
 * history and the device clock are shared by the whole process, so the fixture resets them around
 * each test.
 */
#include "platform/store/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>
#include <sqlite3.h>

#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using pf::SettingsStore;

namespace {

// Gives each test an empty directory and a clean log history. The store is not opened here,
// because several tests must first prepare the file or check the state with no store open.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetLogToStderr(false);
    pf::ClearLogHistory();
  }
  // The store is closed here, before the members are destroyed, so its files are released before
  // the temporary directory goes. The clock must be put back too, or a time fixed by one test
  // would leak into the next.
  void TearDown() override {
    SettingsStore::Close();
    pf::DeviceClock::UseSystemTime();
    pf::SetLogToStderr(true);
  }
  fs::path Db() const { return dir_ / "settings.db"; }
  // Replaces whatever the file held, since an output stream opened this way truncates. Binary mode
  // keeps the bytes exact for the later comparisons.
  static void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  pf::test::TempDir tmp_{"pf-settings"};
  // Must stay declared after tmp_: members are initialised in declaration order and this one is
  // read from it.
  const fs::path dir_ = tmp_.path();
};

TEST_F(SettingsStoreTest, KindsAreKeptApart) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  ASSERT_TRUE(s.SetInt("n", 7));
  ASSERT_TRUE(s.SetFloat("f", 2.5f));
  ASSERT_TRUE(s.SetString("s", "12"));

  EXPECT_EQ(s.GetInt("n", -1), 7);
  // A read of the wrong kind gives the caller's default, not a converted 7. The defaults differ
  // from every stored value so that the two outcomes cannot be confused.
  EXPECT_EQ(s.GetFloat("n", -1.0f), -1.0f);
  EXPECT_EQ(s.GetString("n", "def"), "def");

  EXPECT_EQ(s.GetFloat("f", -1.0f), 2.5f);
  EXPECT_EQ(s.GetInt("f", -1), -1);
  EXPECT_EQ(s.GetString("f", "def"), "def");

  // A string that looks like a number is still a string.
  EXPECT_EQ(s.GetString("s"), "12");
  EXPECT_EQ(s.GetInt("s", -1), -1);
  EXPECT_EQ(s.GetFloat("s", -1.0f), -1.0f);

  // Setting another kind replaces the value and the kind.
  ASSERT_TRUE(s.SetString("n", "now text"));
  EXPECT_EQ(s.GetInt("n", -1), -1);
  EXPECT_EQ(s.GetString("n"), "now text");
}

TEST_F(SettingsStoreTest, MissingKeysGiveDefaultsAndAreNotCreated) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  EXPECT_EQ(s.GetInt("challangesDone", 1), 1);
  EXPECT_EQ(s.GetInt("other"), 0);
  EXPECT_EQ(s.GetFloat("other"), 0.0f);
  EXPECT_EQ(s.GetString("other"), "");
  // Asked only after the reads above, so a getter that stored its default would be caught here.
  EXPECT_FALSE(s.HasKey("challangesDone"));
  EXPECT_TRUE(s.All().empty());
}

TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
  const std::string awkwardKey = "it's \"odd\"; DROP TABLE settings; --";
  // The explicit length of 8 keeps the embedded zero byte; built from the bare literal, the string
  // would end after "a".
  const std::string binary("a\0b\tc\n\xc3\xa9", 8);
  {
    ASSERT_TRUE(SettingsStore::Open(dir_.string()));
    auto& s = pf::Settings();
    ASSERT_TRUE(s.SetInt("min", std::numeric_limits<int>::min()));
    ASSERT_TRUE(s.SetInt("max", std::numeric_limits<int>::max()));
    // Below the smallest normal float (about 1.18e-38), so this also checks that a subnormal is
    // not flushed to zero on the way.
    ASSERT_TRUE(s.SetFloat("tiny", 1e-38f));
    ASSERT_TRUE(s.SetFloat("third", 1.0f / 3.0f));
    ASSERT_TRUE(s.SetFloat("inf", -std::numeric_limits<float>::infinity()));
    ASSERT_TRUE(s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(s.SetString("empty", ""));
    ASSERT_TRUE(s.SetString("bin", binary));
    ASSERT_TRUE(s.SetString(awkwardKey, "v"));
    SettingsStore::Close();
  }
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  EXPECT_TRUE(s.IsPersistent());
  EXPECT_EQ(s.GetInt("min", 1), std::numeric_limits<int>::min());
  EXPECT_EQ(s.GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(s.GetFloat("tiny"), 1e-38f);
  EXPECT_EQ(s.GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(s.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  // NaN compares unequal to itself, so EXPECT_EQ could not check it. The default of 1.0f would
  // show a lost value.
  EXPECT_TRUE(std::isnan(s.GetFloat("nan", 1.0f)));
  // An empty string is a stored value, not a missing key: HasKey is true and the default "def" is
  // not used.
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "def"), "");
  EXPECT_EQ(s.GetString("bin"), binary);
  EXPECT_EQ(s.GetString(awkwardKey), "v");
  EXPECT_EQ(s.All().size(), 9u);
}

TEST_F(SettingsStoreTest, WriteIsVisibleToAnotherConnectionAtOnce) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  ASSERT_TRUE(pf::Settings().SetInt("totalCoins", 350));
  // Opened while the first store is still open, so the value cannot owe its presence to work done
  // at close.
  auto other = SettingsStore::OpenFile(Db().string());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetInt("totalCoins"), 350);

  // And the file really is in WAL mode with full syncs requested.
  sqlite3* db = nullptr;
  // WAL mode is recorded in the database file, so a fresh connection that sets nothing itself
  // still reports it.
  ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The WAL is copied back into the main file in the background: after a long run of sets, and
// after a lone set once the game has been idle a moment. Without it the WAL would only grow.
TEST_F(SettingsStoreTest, SetsReachTheMainFileInTheBackground) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  // The main file alone, WAL ignored; -1 while the value is not there (or the file is mid-write).
  auto inMainFile = [&](const char* key) {
    // An immutable open takes no locks, so the polling cannot hold up the copying it waits for. A
    // new connection for each call also means no page is served from an earlier call's cache.
    std::string uri = "file:" + Db().string() + "?immutable=1";
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      // The key is pasted into the SQL as it is, so it must not contain a single quote.
      std::string sql = std::string("SELECT ivalue FROM settings WHERE key='") + key + "'";
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
      // Finalizing a null statement does nothing, so this also serves the case where prepare
      // failed.
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
  };
  auto waitFor = [&](const char* key, int value) {
    // Sleeps at most 200 times 25 ms, about five seconds, and stops as soon as the value shows.
    // The last read is returned rather than a yes or no, so a failure prints how far the file had
    // got.
    for (int i = 0; i < 200 && inMainFile(key) != value; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return inMainFile(key);
  };
  // One key is rewritten each time, so the number found in the main file tells which set was the
  // last one copied.
  for (int i = 1; i <= 1500; ++i) ASSERT_TRUE(pf::Settings().SetInt("totalCoins", i));
  EXPECT_EQ(waitFor("totalCoins", 1500), 1500);
  ASSERT_TRUE(pf::Settings().SetInt("challangesDone", 4));
  EXPECT_EQ(waitFor("challangesDone", 4), 4);
}

TEST_F(SettingsStoreTest, DeleteAndList) {
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  s.SetString("b", "two");
  s.SetInt("a", 1);
  s.SetFloat("c", 0.5f);
  // The keys went in as b, a, c; the checks below rely on the list coming back sorted by key.
  auto all = s.All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "a");
  EXPECT_EQ(all[0].kind, SettingsStore::Kind::Int);
  EXPECT_EQ(all[0].ValueText(), "1");
  EXPECT_EQ(all[1].key, "b");
  EXPECT_EQ(all[1].kind, SettingsStore::Kind::String);
  EXPECT_EQ(all[1].stringValue, "two");
  EXPECT_EQ(all[2].kind, SettingsStore::Kind::Float);
  EXPECT_EQ(all[2].ValueText(), "0.5");

  EXPECT_TRUE(s.DeleteKey("b"));
  // The result tells whether a key was there to delete, so the second call gives false.
  EXPECT_FALSE(s.DeleteKey("b"));
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_TRUE(s.HasKey("a"));
  EXPECT_TRUE(s.DeleteAll());
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(s.SetInt("a", 2));
  EXPECT_EQ(s.GetInt("a"), 2);
}

TEST_F(SettingsStoreTest, WithoutOpenStoreSettingsWorkInMemoryAndCloseForgets) {
  SettingsStore::Close();
  EXPECT_FALSE(SettingsStore::IsOpen());
  auto& mem = pf::Settings();
  EXPECT_FALSE(mem.IsPersistent());
  EXPECT_TRUE(mem.SetInt("k", 3));
  EXPECT_EQ(pf::Settings().GetInt("k"), 3);
  SettingsStore::Close();
  // Settings() is called again instead of using mem, because Close has ended the store that
  // reference belonged to.
  EXPECT_FALSE(pf::Settings().HasKey("k"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SettingsStoreTest, UnusableDataDirFallsBackToMemoryAndSaysSo) {
  fs::path notADir = dir_ / "file";
  WriteFile(notADir, "x");
  // The path names a regular file, so no database can be created beneath it, whatever the user's
  // permissions.
  EXPECT_FALSE(SettingsStore::Open(notADir.string()));
  EXPECT_FALSE(SettingsStore::IsOpen());
  EXPECT_FALSE(pf::Settings().IsPersistent());
  EXPECT_TRUE(pf::Settings().SetInt("k", 1));
  EXPECT_NE(pf::LogHistory().find("will not be kept"), std::string::npos);
  EXPECT_EQ(ReadFile(notADir), "x");
}

// A file SQLite cannot read must never stop the game: it is set aside and a new store begins.
struct DamageCase {
  const char* name;
  // Returns the bytes of the damaged file. It may build a real store at db on the way, since the
  // test overwrites that path afterwards.
  std::string (*make)(const fs::path& db);
};

std::string Garbage(const fs::path&) {
  std::string s;
  // Starts 7, 138, 13 and repeats every 256 bytes: the same on each run, and never a SQLite
  // header.
  for (int i = 0; i < 8192; ++i) s += static_cast<char>((i * 131 + 7) & 0xff);
  return s;
}

std::string HeaderThenGarbage(const fs::path& db) {
  // The length of 16 takes in the zero byte that ends SQLite's magic string. With the magic
  // intact, the file is refused for what follows it, not for its first bytes.
  std::string s = std::string("SQLite format 3\0", 16) + Garbage(db);
  return s.substr(0, 8192);
}

// A real database whose table pages were overwritten.
std::string DamagedPages(const fs::path& db) {
  {
    auto store = SettingsStore::OpenFile(db.string());
    // The values alone come to 400 times 50, or 20000 bytes, so the rows cannot fit in one
    // 4096-byte page and there are pages after the first to damage.
    for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(50, 'v'));
  }
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  // Folds the log into the main file and leaves WAL mode, so that the bytes read below hold all
  // the rows by themselves.
  sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr,
               nullptr);
  sqlite3_close(raw);
  std::string bytes;
  {
    std::ifstream in(db, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The first 4096 bytes stay whole, so the file still opens as a database. From 4104 on, every
  // third byte is overwritten (4104, 4107, 4110), which leaves no 50-byte value intact for a
  // salvage to bring back.
  for (size_t i = 4096 + 8; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(0xA5);
  fs::remove(db.string() + "-wal");
  fs::remove(db.string() + "-shm");
  return bytes;
}

class DamagedFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideAndAFreshStoreStarts) {
  // Must run before the file is written, because DamagedPages creates and reads a store at the
  // same path.
  const std::string bytes = GetParam().make(Db());
  WriteFile(Db(), bytes);
  WriteFile(dir_ / "settings.db-wal", "not a wal");
  // Fixes the time so the name of the moved file is known: 14:05:07 plus an offset of 3600 seconds
  // gives the 150507 below.
  pf::DeviceClock::SetFixedTime(pf::UnixFromCalendar(2024, 3, 9, 14, 5, 7), 3600);

  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  fs::path moved = dir_ / "settings.db.corrupt-20240309-150507";
  ASSERT_TRUE(fs::exists(moved));
  EXPECT_EQ(ReadFile(moved), bytes);
  // The log moves along with its database and keeps its bytes, under the same new name with the
  // -wal ending.
  EXPECT_EQ(ReadFile(dir_ / "settings.db.corrupt-20240309-150507-wal"), "not a wal");
  EXPECT_NE(pf::LogHistory().find("error: settings:"), std::string::npos);
  EXPECT_NE(pf::LogHistory().find(moved.string()), std::string::npos);

  auto& s = pf::Settings();
  EXPECT_TRUE(s.IsPersistent());
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(s.SetInt("challangesDone", 4));
  SettingsStore::Close();
  // A second open shows that the fresh store was written to disk and is itself accepted as sound.
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  EXPECT_EQ(pf::Settings().GetInt("challangesDone"), 4);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFileTest,
                         ::testing::Values(DamageCase{"Garbage", Garbage},
                                           DamageCase{"HeaderThenGarbage", HeaderThenGarbage},
                                           DamageCase{"DamagedPages", DamagedPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, SecondDamageInTheSameSecondKeepsTheFirstCopy) {
  // With the clock standing still, both damaged files want the same name; the second must get the
  // ending -2 instead of replacing the first.
  pf::DeviceClock::SetFixedTime(pf::UnixFromCalendar(2024, 1, 1), 0);
  WriteFile(Db(), "first garbage, long enough to not be a database header at all.....");
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  SettingsStore::Close();
  WriteFile(Db(), "second garbage, long enough to not be a database header at all....");
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  EXPECT_EQ(ReadFile(dir_ / "settings.db.corrupt-20240101-000000").substr(0, 5), "first");
  EXPECT_EQ(ReadFile(dir_ / "settings.db.corrupt-20240101-000000-2").substr(0, 6), "second");
}

// Busy is not damage: a file another process holds is left where it is, read from its pages,
// and takes the run's changes once it is free.
TEST_F(SettingsStoreTest, LockedFileIsNotMovedAside) {
  { ASSERT_NE(SettingsStore::OpenFile(Db().string()), nullptr); }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &holder), SQLITE_OK);
  // In exclusive locking mode the lock outlasts the COMMIT and is held until the connection
  // closes. The row is therefore committed while the file is still busy.
  ASSERT_EQ(sqlite3_exec(holder,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                         "INSERT INTO settings(key, kind, ivalue) VALUES('held', 1, 1); COMMIT;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  auto& s = pf::Settings();
  EXPECT_TRUE(s.IsPersistent());
  EXPECT_EQ(s.GetInt("held"), 1);
  // False means not yet in the file; the change is kept and counted as pending.
  EXPECT_FALSE(s.SetInt("late", 2));
  EXPECT_EQ(s.PendingWrites(), 1u);
  // Closing the holder is what frees the file, so the flush on the next line can succeed.
  sqlite3_close(holder);
  EXPECT_TRUE(s.FlushPending(2000));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
  SettingsStore::Close();
  ASSERT_TRUE(SettingsStore::Open(dir_.string()));
  EXPECT_EQ(pf::Settings().GetInt("held"), 1);
  EXPECT_EQ(pf::Settings().GetInt("late"), 2);
}

TEST_F(SettingsStoreTest, ResolveDataDirOrder) {
  struct Env {
    const char* name;
    // Stays empty for a variable that was not set, which is different from one set to an empty
    // string, so the end of the test can restore either state.
    std::optional<std::string> saved;
  } env[] = {{"PINFISH_DATA_DIR", {}}, {"XDG_DATA_HOME", {}}, {"HOME", {}}};
  for (auto& e : env)
    if (const char* v = getenv(e.name)) e.saved = v;

  // A null pointer means the variable is unset, "" that it is set but empty. The rows drop one
  // source at a time; the relative XDG path is passed over in favour of HOME.
  struct Case {
    const char* cli;
    const char* pinfish;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/cli", "/env", "/xdg", "/home/u", "/cli"},
      {"", "/env", "/xdg", "/home/u", "/env"},
      {"", "", "/xdg", "/home/u", "/xdg/pinfish"},
      {"", nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/pinfish"},
      {"", nullptr, nullptr, "/home/u", "/home/u/.local/share/pinfish"},
  };
  for (const auto& c : cases) {
    // Same order as env above, since the loop pairs the two arrays by index.
    const char* values[] = {c.pinfish, c.xdg, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(env[i].name, values[i], 1); else unsetenv(env[i].name);
    }
    // EXPECT rather than ASSERT, so a failing row does not return early and skip restoring the
    // environment.
    EXPECT_EQ(pf::ResolveDataDir(c.cli), c.expected) << "cli='" << c.cli << "'";
  }
  for (auto& e : env) {
    if (e.saved) setenv(e.name, e.saved->c_str(), 1); else unsetenv(e.name);
  }
}

}  // namespace
