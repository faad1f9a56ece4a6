// One game per save: a second game on the same data directory is refused with one line and its
// own exit code, the save tool will not change a save a game is playing on, and a game killed
// with -9 leaves nothing that blocks the next start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "../support/TestSupport.h"
#include "app/GameHost.h"
#include "platform/os/data_dir_lock.h"

extern char** environ;

using namespace pf::test;

namespace {

size_t Lines(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST(SaveLock, SecondGameOnTheSameSavesIsRefusedWithOneLine) {
  TempDir dir("pf_lock");
  pf::DataDirLock held;
  std::string why;
  ASSERT_TRUE(held.Acquire(dir.str(), 0, why)) << why;

  RunResult r = RunPinfish("--headless --seconds 1 --data-dir " + dir.str(), Stderr::Keep);
  EXPECT_EQ(r.code, GameHost::kSaveInUse) << r.out;
  EXPECT_EQ(Lines(r.out, "pinfish: another Pinfish is playing on the saves in " + dir.str() + " (process " +
                             std::to_string(getpid()) + ")"),
            1u)
      << r.out;
  EXPECT_EQ(Lines(r.out, "\n"), 1u) << r.out;

  // The save tool reads, but does not change a save that a game holds in memory.
  RunResult set = RunPinfish("settings set totalCoins int 9 --data-dir " + dir.str(), Stderr::Keep);
  EXPECT_NE(set.code, 0);
  EXPECT_NE(set.out.find("quit the game first"), std::string::npos) << set.out;
  EXPECT_EQ(RunPinfish("settings list --data-dir " + dir.str()).code, 0);
  // Nor is a whole save imported over it.
  const std::string doc = dir / "export.save";
  EXPECT_EQ(RunPinfish("save export " + doc + " --data-dir " + dir.str()).code, 0);
  RunResult import = RunPinfish("save import " + doc + " --data-dir " + dir.str(), Stderr::Keep);
  EXPECT_NE(import.code, 0);
  EXPECT_NE(import.out.find("quit the game first; the save is unchanged"), std::string::npos) << import.out;

  held.Release();
  EXPECT_EQ(RunPinfish("settings set totalCoins int 9 --data-dir " + dir.str()).code, 0);
  EXPECT_EQ(RunPinfish("--headless --seconds 1 --data-dir " + dir.str()).code, 0);
}

// The lock goes with the process: kill -9 twice, and the third start has it.
TEST(SaveLock, KilledGamesLeaveTheLockFree) {
  TempDir dir("pf_lock_kill");
  const std::string data = dir.str();
  auto heldByOther = [&] {
    pf::DataDirLock probe;
    std::string why;
    return !probe.Acquire(data, 0, why);
  };
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    std::string bin = PINFISH_BINARY;
    std::string a1 = "--headless", a2 = "--seconds", a3 = "86400", a4 = "--data-dir";
    char* argv[] = {bin.data(), a1.data(), a2.data(), a3.data(), a4.data(), const_cast<char*>(data.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool held = false;
    for (int i = 0; i < 500 && !(held = heldByOther()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(held) << "the game did not take the lock";
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  EXPECT_FALSE(heldByOther());
  EXPECT_EQ(RunPinfish("--headless --seconds 1 --data-dir " + data).code, 0);
}

}  // namespace
