#include "platform/store/settings_checkpointer.h"

#include <memory>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include "platform/core/log.h"
#include "platform/store/settings_file_impl.h"

namespace pf::settings_file {

namespace {
constexpr int kBusyMs = 1000;
constexpr auto kRetryOpen = std::chrono::milliseconds(100);

void LowerToIdlePriority() {
#if defined(__linux__)
  // A thread may always lower itself; where this fails the checkpoint just runs at normal priority.
  sched_param param{};
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
}
}  // namespace

void SettingsCheckpointer::Start(const std::string& path) {
  Stop();
  path_ = path;
  stop_.store(false);
  thread_ = std::thread([this] { Loop(); });
}

void SettingsCheckpointer::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true);
  wake_.release();
  thread_.join();
}

void SettingsCheckpointer::NoteSets(int count) {
  int before = setsSince_.fetch_add(count, std::memory_order_relaxed);
  if (before < kEvery && before + count >= kEvery) wake_.release();
}

void SettingsCheckpointer::Loop() {
  LowerToIdlePriority();
  std::unique_ptr<Connection> conn;
  bool openLogged = false;
  while (!stop_.load()) {
    // Woken early by NoteSets or Stop; otherwise a look once a second for sets that are waiting.
    (void)wake_.try_acquire_for(kDelay);
    if (stop_.load()) break;
    if (setsSince_.load(std::memory_order_relaxed) == 0) continue;
    if (!conn) {
      // Opened here, so a file locked at start is simply tried again later.
      auto c = std::make_unique<Connection>();
      std::string message;
      if (c->Open(path_, kBusyMs, message) != SQLITE_OK) {
        if (!openLogged) LogError("settings: the checkpoint thread cannot open " + path_ + " yet: " + message);
        openLogged = true;
        (void)wake_.try_acquire_for(kRetryOpen);
        continue;
      }
      conn = std::move(c);
    }
    // Sets arriving during the checkpoint count towards the next one.
    setsSince_.store(0, std::memory_order_relaxed);
    conn->CheckpointPassive();
    checkpoints_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace pf::settings_file
