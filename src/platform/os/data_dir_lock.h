#pragma once
// One game per save: an exclusive lock on <dataDir>/pinfish.lock, held while this object lives.
// It is a flock, so the kernel drops it when the process ends in any way (kill -9 included) and
// a stale lock file never blocks a start.
#include <string>

namespace pf {

class DataDirLock {
 public:
  static constexpr const char* kFileName = "pinfish.lock";

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Takes the lock, waiting up to `waitMs` for another holder to let go. False with `why` (which
  // names the holder's process when known) otherwise.
  bool Acquire(const std::string& dataDir, int waitMs, std::string& why);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // After a failed Acquire: another process holds the lock (else the lock file could not be
  // made or locked at all, as in a read-only folder, where a game still plays without it).
  bool HeldByOther() const { return heldByOther_; }

 private:
  int fd_ = -1;
  bool heldByOther_ = false;
};

}  // namespace pf
