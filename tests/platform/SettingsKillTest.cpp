// Kill -9 at random moments: while the store is created for the first time, and while saves run.
// After every kill the store must open from the file, pass integrity_check, and every key must
// hold its old or its new value (a set that had returned must be there).
//
// The counts are short for CI; PINFISH_KILL_COUNT=1000 runs the long version by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using pf::SettingsStore;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 2;  // every start of the writer costs more under the sanitizers
#else
constexpr int kSlowdown = 1;
#endif

int KillCount(int ciDefault) {
  const char* v = std::getenv("PINFISH_KILL_COUNT");
  return v && *v ? std::atoi(v) : ciDefault / kSlowdown;
}

constexpr int kKeys = 8;
std::string KeyName(int k) { return "key" + std::to_string(k); }

// The child: opens the store and sets key (i % kKeys) to i, i = first, first+1, ...; after each
// set returns it writes i to the pipe, so the parent knows which sets had returned.
[[noreturn]] void Writer(const std::string& db, int first, int fd) {
  pf::SetLogToStderr(false);
  auto store = SettingsStore::OpenFile(db);
  if (!store) _exit(3);
  for (int i = first;; ++i) {
    store->SetInt(KeyName(i % kKeys), i);
    if (i % 3 == 0) store->SetString("text" + std::to_string(i % kKeys), std::string(40 + i % 200, 'a' + i % 26));
    if (write(fd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

struct KillTally {
  int kills = 0, unopenable = 0, corrupt = 0, lost = 0, wrong = 0;
};

bool IntegrityOk(const std::string& db) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  sqlite3_close(raw);
  return ok;
}

// One kill: starts a writer from `first`, kills it after `delay`, returns the last set that had
// returned (first - 1 when none).
int RunAndKill(const std::string& db, int first, std::chrono::microseconds delay) {
  int fds[2];
  if (pipe(fds) != 0) return first - 1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Writer(db, first, fds[1]);
  }
  close(fds[1]);
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int last = first - 1, v = 0;
  while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return last;
}

// What each key must hold: the last value whose set had returned, or the one set after it
// (in flight when the kill came).
struct Expected {
  std::map<int, int> returned;  // key -> value
  void Ran(int first, int last) {
    for (int i = std::max(first, last - 2 * kKeys); i <= last; ++i) returned[i % kKeys] = i;
  }
};

void CheckAfterKill(const std::string& db, Expected& want, int inFlight, KillTally& t) {
  ++t.kills;
  // The game's own open first: it may have to finish what the kill interrupted.
  auto store = SettingsStore::OpenFile(db);
  if (!store) {
    ++t.unopenable;
    return;
  }
  if (!IntegrityOk(db)) ++t.corrupt;
  for (const auto& e : fs::directory_iterator(fs::path(db).parent_path()))
    if (e.path().filename().string().find("corrupt") != std::string::npos) ++t.corrupt;
  for (int k = 0; k < kKeys; ++k) {
    int got = store->GetInt(KeyName(k), -1);
    auto it = want.returned.find(k);
    int old = it == want.returned.end() ? -1 : it->second;
    if (got == old) continue;
    if (got == inFlight && inFlight % kKeys == k) {
      want.returned[k] = got;  // it made it: later runs must keep it
      continue;
    }
    if (got < old) ++t.lost;
    else ++t.wrong;
  }
}

TEST(SettingsKill, DuringFirstCreationTheStoreAlwaysOpens) {
  pf::SetLogToStderr(false);
  std::mt19937 rng(7);
  KillTally t;
  const int count = KillCount(200);
  for (int n = 0; n < count; ++n) {
    pf::test::TempDir dir("pf-kill");
    const std::string db = dir / "settings.db";
    int last = RunAndKill(db, 0, std::chrono::microseconds(rng() % 4000));
    Expected want;
    want.Ran(0, last);
    CheckAfterKill(db, want, last + 1, t);
  }
  std::printf("first creation: %d kills, %d unopenable, %d corrupt, %d lost, %d wrong\n", t.kills, t.unopenable,
              t.corrupt, t.lost, t.wrong);
  EXPECT_EQ(t.unopenable, 0);
  EXPECT_EQ(t.corrupt, 0);
  EXPECT_EQ(t.lost, 0);
  EXPECT_EQ(t.wrong, 0);
  pf::SetLogToStderr(true);
}

TEST(SettingsKill, DuringSavesNothingReturnedIsLost) {
  pf::SetLogToStderr(false);
  std::mt19937 rng(11);
  KillTally t;
  pf::test::TempDir dir("pf-kill");
  const std::string db = dir / "settings.db";
  const int count = KillCount(40);
  int next = 0;
  Expected want;
  for (int n = 0; n < count; ++n) {
    // Mostly short runs; every fifth long enough for several background checkpoints.
    auto delay = std::chrono::microseconds(n % 5 == 4 ? 200000 + rng() % 200000 : 2000 + rng() % 30000);
    int last = RunAndKill(db, next, delay);
    want.Ran(next, last);
    CheckAfterKill(db, want, last + 1, t);
    // Past the value that may have been in flight, so every run writes new values.
    next = last + 2;
  }
  std::printf("saves: %d kills, %d unopenable, %d corrupt, %d lost, %d wrong\n", t.kills, t.unopenable, t.corrupt,
              t.lost, t.wrong);
  EXPECT_EQ(t.unopenable, 0);
  EXPECT_EQ(t.corrupt, 0);
  EXPECT_EQ(t.lost, 0);
  EXPECT_EQ(t.wrong, 0);
  pf::SetLogToStderr(true);
}

}  // namespace
