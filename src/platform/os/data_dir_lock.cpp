/*
 * Holds an exclusive flock on a file in the data directory through an open descriptor; fd_ is set
 * only once the lock is taken. Acquire() prepares the directory and file, then retries without
 * blocking every 20 ms until the deadline. The holder writes its process number into the file,
 * which a failed Acquire() reads back for its message.
 */
#include "platform/os/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/core/safe_file.h"

namespace pf {

DataDirLock::~DataDirLock() { Release(); }

void DataDirLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

bool DataDirLock::Acquire(const std::string& dataDir, int waitMs, std::string& why) {
  // A second open of the same file conflicts with our own flock, so a repeated Acquire() would
  // block itself without this.
  Release();
  heldByOther_ = false;
  if (!SafeFile::MakeDirectory(dataDir, why)) {
    why = "cannot use the data directory " + dataDir + ": " + why;
    return false;
  }
  const std::string path = (dataDir.empty() ? std::string(".") : dataDir) + "/" + kFileName;
  if (!SafeFile::Vet(path)) {
    why = "cannot use " + path;
    return false;
  }
  // O_CLOEXEC keeps programs started by the game from inheriting the descriptor and with it the
  // lock.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // The lock is tried before the clock is looked at, so a `waitMs` of 0 still makes one attempt.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      const bool held = errno == EWOULDBLOCK;
      heldByOther_ = held;
      char buf[32] = {};
      ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
      std::string pid;
      for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid.push_back(buf[i]);
      why = held ? "another Pinfish is playing on the saves in " + dataDir +
                       (pid.empty() ? std::string() : " (process " + pid + ")")
                 : "cannot lock " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Who holds it, for the message a second start shows.
  const std::string pid = std::to_string(getpid()) + "\n";
  // Written only under the lock; a failure is ignored because the number serves just the message.
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
  fd_ = fd;
  return true;
}

}  // namespace pf
