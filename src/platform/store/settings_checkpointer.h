#pragma once
// Private to the platform. Copies the settings WAL back into the main file on a thread of its own, at
// the scheduler's idle priority, so a checkpoint never takes the core from the frame: on a machine
// with one core free a waking normal-priority thread preempts the game (docs/settings.md). The game
// leaves idle time in every frame, which is where the checkpoint runs. Nothing here takes the store's mutex, so the frame never waits on a
// checkpoint that the scheduler holds back.
#include <atomic>
#include <chrono>
#include <semaphore>
#include <string>
#include <thread>

namespace pf::settings_file {

class SettingsCheckpointer {
 public:
  // Checkpoint after this many sets, or this long after the last set.
  static constexpr int kEvery = 1000;
  static constexpr auto kDelay = std::chrono::seconds(1);

  SettingsCheckpointer() = default;
  SettingsCheckpointer(const SettingsCheckpointer&) = delete;
  SettingsCheckpointer& operator=(const SettingsCheckpointer&) = delete;
  ~SettingsCheckpointer() { Stop(); }

  // Starts the thread for the file at `path` (it opens its own connection).
  void Start(const std::string& path);
  // Waits for a checkpoint under way and ends the thread.
  void Stop();
  // `count` sets reached the WAL. Lock-free; wakes the thread (without preempting the caller) once
  // enough have gathered.
  void NoteSets(int count);
  // Checkpoints made so far (tests).
  int Checkpoints() const { return checkpoints_.load(std::memory_order_relaxed); }

 private:
  void Loop();

  std::string path_;
  std::atomic<int> setsSince_{0};
  std::atomic<bool> stop_{false};
  std::atomic<int> checkpoints_{0};
  std::counting_semaphore<> wake_{0};
  std::thread thread_;
};

}  // namespace pf::settings_file
