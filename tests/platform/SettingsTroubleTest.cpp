// A store that cannot be written for a while (full disk, failing writes) is trouble, not damage:
// the player keeps their progress on screen, the run's changes wait in memory, nothing is moved
// aside, and everything reaches the file once it takes writes again. A store set aside earlier
// comes back at the next start.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "../support/FaultVfs.h"
#include "../support/TestSupport.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"

namespace fs = std::filesystem;
using pf::SettingsStore;
using pf::test::FaultVfs;

namespace {

// A way to make the disk refuse writes and take them again.
class Disk {
 public:
  virtual ~Disk() = default;
  // The directory the store lives in; empty (with `why`) when this kind cannot be made here.
  virtual std::string Dir(std::string& why) = 0;
  virtual void Fill() = 0;
  virtual void Free() = 0;
};

// A 200 KiB tmpfs filled to the last byte: what a phone or a full home folder does.
class SmallFileSystem : public Disk {
 public:
  std::string Dir(std::string& why) override {
    mount_ = tmp_ / "fs";
    fs::create_directories(mount_);
    if (mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=200k") != 0) {
      why = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) + ")";
      return {};
    }
    mounted_ = true;
    return mount_.string();
  }
  void Fill() override {
    std::FILE* f = std::fopen((mount_ / "fill").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    // The last partial block too.
    f = std::fopen((mount_ / "fill2").c_str(), "wb");
    if (f) {
      while (std::fputc('f', f) != EOF && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
  }
  void Free() override {
    fs::remove(mount_ / "fill");
    fs::remove(mount_ / "fill2");
  }
  ~SmallFileSystem() override {
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
  }

 private:
  pf::test::TempDir tmp_{"pf_full"};
  fs::path mount_;
  bool mounted_ = false;
};

// The same small file system remounted read-only (a phone's storage gone read-only, a card
// write-protected): nothing at all can be created or changed.
class ReadOnlyFileSystem : public SmallFileSystem {
 public:
  std::string Dir(std::string& why) override {
    dir_ = SmallFileSystem::Dir(why);
    return dir_;
  }
  void Fill() override { ASSERT_EQ(mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=200k"), 0); }
  void Free() override { ASSERT_EQ(mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, "size=200k"), 0); }

 private:
  std::string dir_;
};

// Every write, sync and shared-memory map failing with "disk full" (no root needed).
class FailingWrites : public Disk {
 public:
  std::string Dir(std::string&) override {
    FaultVfs::Install();
    return tmp_.str();
  }
  void Fill() override { FaultVfs::failWith = SQLITE_FULL; }
  void Free() override { FaultVfs::failWith = 0; }
  ~FailingWrites() override { FaultVfs::Uninstall(); }

 private:
  pf::test::TempDir tmp_{"pf_fail"};
};

class SettingsTroubleTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    pf::SetLogToStderr(false);
    pf::ClearLogHistory();
    const std::string kind = GetParam();
    if (kind == "SmallFileSystem") disk_ = std::make_unique<SmallFileSystem>();
    else if (kind == "ReadOnlyFileSystem") disk_ = std::make_unique<ReadOnlyFileSystem>();
    else disk_ = std::make_unique<FailingWrites>();
  }
  void TearDown() override {
    SettingsStore::Close();
    disk_.reset();
    pf::SetLogToStderr(true);
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  }
  static bool AnythingMovedAside(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find("corrupt") != std::string::npos) return true;
    return false;
  }
  std::unique_ptr<Disk> disk_;
};

// Make a store, fill the disk, start, play, free the space, start again: the progress is there
// throughout and the changes made on the full disk are kept.
TEST_P(SettingsTroubleTest, FullDiskKeepsTheProgressAndTheRunsChanges) {
  std::string why;
  const std::string dir = disk_->Dir(why);
  if (dir.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(SettingsStore::Open(dir));
  pf::Settings().SetInt("totalCoins", 5000);
  pf::Settings().SetInt("challangesDone", 12);
  SettingsStore::Close();

  disk_->Fill();
  ASSERT_TRUE(SettingsStore::Open(dir));
  auto& s = pf::Settings();
  EXPECT_TRUE(s.IsPersistent());
  EXPECT_EQ(s.GetInt("totalCoins"), 5000);
  EXPECT_EQ(s.GetInt("challangesDone"), 12);
  EXPECT_TRUE(s.SavingHeldBack());
  EXPECT_EQ(s.TakeSaveNotice(), SettingsStore::kSaveNotice);
  EXPECT_EQ(s.TakeSaveNotice(), "");  // once
  EXPECT_FALSE(s.SetInt("totalCoins", 5120));
  s.SetInt("challangesDone", 13);
  EXPECT_EQ(s.GetInt("totalCoins"), 5120);
  EXPECT_FALSE(s.FlushPending(50));
  EXPECT_EQ(s.PendingWrites(), 2u);
  EXPECT_EQ(Count(pf::LogHistory(), "progress cannot be saved right now"), 1u) << pf::LogHistory();
  EXPECT_FALSE(AnythingMovedAside(dir));

  disk_->Free();
  EXPECT_TRUE(s.FlushPending(2000));
  EXPECT_FALSE(s.SavingHeldBack());
  SettingsStore::Close();
  ASSERT_TRUE(SettingsStore::Open(dir));
  EXPECT_EQ(pf::Settings().GetInt("totalCoins"), 5120);
  EXPECT_EQ(pf::Settings().GetInt("challangesDone"), 13);
  EXPECT_FALSE(AnythingMovedAside(dir));
}

// The disk fills during the run: the changes wait, the background writer puts them in once
// there is room, and a quit while they still wait says how many.
// Not on a read-only remount: files open for writing keep a file system from going read-only.
class SettingsTroubleDuringRunTest : public SettingsTroubleTest {};

TEST_P(SettingsTroubleDuringRunTest, DiskFullDuringTheRunLosesNothing) {
  std::string why;
  const std::string dir = disk_->Dir(why);
  if (dir.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(SettingsStore::Open(dir));
  auto& s = pf::Settings();
  s.SetInt("totalCoins", 100);
  disk_->Fill();
  // Enough text that a real disk cannot take it in the slack of its last page.
  for (int i = 0; i < 20; ++i) s.SetString("note" + std::to_string(i), std::string(4000, 'n'));
  s.SetInt("totalCoins", 300);
  EXPECT_GT(s.PendingWrites(), 0u);
  EXPECT_EQ(s.TakeSaveNotice(), SettingsStore::kSaveNotice);
  disk_->Free();
  for (int i = 0; i < 400 && s.PendingWrites() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s.PendingWrites(), 0u);
  SettingsStore::Close();
  ASSERT_TRUE(SettingsStore::Open(dir));
  EXPECT_EQ(pf::Settings().GetInt("totalCoins"), 300);
  EXPECT_EQ(pf::Settings().GetString("note19").size(), 4000u);

  disk_->Fill();
  pf::Settings().SetInt("totalCoins", 400);
  pf::Settings().SetString("big", std::string(8000, 'b'));
  pf::ClearLogHistory();
  SettingsStore::Close();
  EXPECT_NE(pf::LogHistory().find("quitting with 2 changes that could not be saved"), std::string::npos)
      << pf::LogHistory();
  disk_->Free();
}

INSTANTIATE_TEST_SUITE_P(Disks, SettingsTroubleTest,
                         ::testing::Values("SmallFileSystem", "ReadOnlyFileSystem", "FailingWrites"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Disks, SettingsTroubleDuringRunTest, ::testing::Values("SmallFileSystem", "FailingWrites"),
                         [](const auto& info) { return std::string(info.param); });

// The game itself on saves it cannot write: it starts, the player sees their progress, and the
// save tool lists it; once the folder is writable again nothing was lost.
TEST(SettingsTroubleGame, TheGameOnAReadOnlyFolderShowsTheProgress) {
  pf::SetLogToStderr(false);
  ReadOnlyFileSystem disk;
  std::string why;
  const std::string dir = disk.Dir(why);
  if (dir.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(pf::test::RunPinfish("settings set totalCoins int 108 --data-dir " + dir).code, 0);
  disk.Fill();
  pf::test::TempDir out("pf_ro_out");
  pf::test::RunResult r = pf::test::RunPinfish(
      "--headless --seconds 1 --data-dir " + dir + " --dump-state " + (out / "state.json"), pf::test::Stderr::Keep);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("progress cannot be saved right now"), std::string::npos) << r.out;
  const std::string state = pf::test::ReadFile(out / "state.json");
  EXPECT_TRUE(std::regex_search(state, std::regex(R"("totalCoins": \{\s*"kind": "int",\s*"value": 108)"))) << state.substr(0, 600);
  pf::test::RunResult list = pf::test::RunPinfish("settings list --data-dir " + dir);
  EXPECT_EQ(list.code, 0);
  EXPECT_NE(list.out.find("totalCoins\tint\t108"), std::string::npos) << list.out;
  disk.Free();
  EXPECT_NE(pf::test::RunPinfish("settings get totalCoins --data-dir " + dir).out.find("108"), std::string::npos);
  pf::SetLogToStderr(true);
}

// A store an earlier version set aside by mistake (it was only a full disk) comes back when the
// store in use is younger and emptier; one that holds more is left alone.
TEST(SettingsRecall, StoreSetAsideEarlierComesBack) {
  pf::SetLogToStderr(false);
  pf::test::TempDir dir("pf_recall");
  const std::string db = dir / "settings.db";
  {
    auto s = SettingsStore::OpenFile(db);
    ASSERT_NE(s, nullptr);
    s->SetInt("totalCoins", 5000);
    s->SetInt("challangesDone", 12);
    s->SetInt("soundsIsOn", 1);
  }
  const std::string aside = dir / "settings.db.corrupt-20260101-120000";
  fs::rename(db, aside);
  fs::last_write_time(aside, fs::file_time_type::clock::now() - std::chrono::hours(24));
  {
    // The young store that start made, as it left it (made elsewhere: this build would
    // already have brought the old one back).
    pf::test::TempDir other("pf_recall_young");
    auto fresh = SettingsStore::OpenFile(other / "settings.db");
    fresh->SetInt("challangesDone", 1);
    fresh->SetInt("FirstTimeUser", 1);
    fresh.reset();
    fs::copy_file(other / "settings.db", db);
  }
  pf::ClearLogHistory();
  {
    auto s = SettingsStore::OpenFile(db);
    EXPECT_EQ(s->GetInt("totalCoins"), 5000);
    EXPECT_EQ(s->GetInt("challangesDone"), 12);
    EXPECT_EQ(s->GetInt("FirstTimeUser"), 1);
    EXPECT_NE(pf::LogHistory().find("brought back 3 keys"), std::string::npos) << pf::LogHistory();
  }
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_TRUE(fs::exists(aside + ".restored"));
  {
    auto again = SettingsStore::OpenFile(db);
    EXPECT_EQ(again->GetInt("totalCoins"), 5000);
  }

  // A store set aside that holds less than the one in use stays where it is.
  fs::copy_file(aside + ".restored", dir / "settings.db.corrupt-20260102-120000");
  fs::last_write_time(dir / "settings.db.corrupt-20260102-120000",
                      fs::file_time_type::clock::now() - std::chrono::hours(24));
  {
    auto s = SettingsStore::OpenFile(db);
    s->SetInt("totalCoins", 7);
  }
  {
    auto s = SettingsStore::OpenFile(db);
    EXPECT_EQ(s->GetInt("totalCoins"), 7);
  }
  EXPECT_TRUE(fs::exists(dir / "settings.db.corrupt-20260102-120000"));

  // A store set aside for real damage had its rows saved at once: it is never offered again,
  // however much the store in use changed since.
  fs::remove(dir / "settings.db.corrupt-20260102-120000");
  fs::copy_file(aside + ".restored", dir / "settings.db.corrupt-20260103-120000");
  fs::last_write_time(dir / "settings.db.corrupt-20260103-120000",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  pf::test::WriteFile(dir / "settings.db.corrupt-20260103-120000.salvaged", "");
  {
    auto s = SettingsStore::OpenFile(db);
    s->DeleteAll();
  }
  {
    auto s = SettingsStore::OpenFile(db);
    EXPECT_TRUE(s->All().empty());
  }
  pf::SetLogToStderr(true);
}

}  // namespace
