/*
 * Opens, creates and writes files, checking that a name leads to a plain file with one link, owned
 * by the effective user. Before writing, Vet renames anything else out of the way; the file is
 * then opened with kFlags, and Checked repeats the test on the descriptor, because the name can
 * change in between. OpenRead refuses such a file but leaves it in place. The open functions
 * return a descriptor the caller must close, or -1.
 */
#include "platform/core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace pf {

namespace {

// O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, which covers a
// link put there after the lstat.
constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// What makes an existing name unsafe to write through, or empty when it is a plain file of ours.
std::string Unsafe(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (!S_ISREG(st.st_mode)) return "not a plain file";
  // Writing to a file with a second hard link would also change what its other name shows.
  if (st.st_nlink > 1) return "a file with other hard links";
  if (st.st_uid != geteuid()) return "a file of another user";
  return {};
}

bool SetAside(const std::string& path, const std::string& what) {
  std::string target = path + ".aside";
  struct stat st{};
  // lstat counts even a dangling link as a taken name. If "log.aside" exists, "log.aside-2" is
  // tried next.
  for (int n = 2; lstat(target.c_str(), &st) == 0 && n < 1000; ++n) target = path + ".aside-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    LogError("files: " + path + " is " + what + "; not writing through it, and cannot move it aside (" +
             std::strerror(errno) + ")");
    return false;
  }
  LogError("files: " + path + " was " + what + "; moved it to " + target + " and made a new file");
  return true;
}

// A descriptor that is still a plain file of ours (the name may have changed since lstat).
int Checked(int fd, const std::string& path) {
  if (fd < 0) return -1;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !Unsafe(st).empty()) {
    close(fd);
    LogError("files: " + path + " changed under the game; not writing it");
    return -1;
  }
  // Back to blocking writes: O_NONBLOCK was only there so a FIFO could not hang the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool SafeFile::Vet(const std::string& path) {
  struct stat st{};
  // A missing name passes, since the caller can create it; any other lstat failure refuses the
  // path.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  std::string what = Unsafe(st);
  return what.empty() || SetAside(path, what);
}

int SafeFile::OpenAppend(const std::string& path) {
  if (!Vet(path)) return -1;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | kFlags);
  // O_EXCL creates the file only if the name is still free, so one that appeared since the first
  // open causes a failure instead of being opened.
  if (fd < 0 && errno == ENOENT) fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | kFlags, 0600);
  if (fd < 0) {
    LogError("files: cannot open " + path + ": " + std::strerror(errno));
    return -1;
  }
  return Checked(fd, path);
}

int SafeFile::CreateFresh(const std::string& path) {
  if (!Vet(path)) return -1;
  // unlink removes a name, never what a link points to.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    LogError("files: cannot replace " + path + ": " + std::strerror(errno));
    return -1;
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kFlags, 0600);
  if (fd < 0) {
    LogError("files: cannot create " + path + ": " + std::strerror(errno));
    return -1;
  }
  return Checked(fd, path);
}

int SafeFile::OpenRead(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return -1;
  if (std::string what = Unsafe(st); !what.empty()) {
    LogError("files: " + path + " is " + what + "; not reading it");
    return -1;
  }
  int fd = open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0) {
    LogError("files: cannot read " + path + ": " + std::strerror(errno));
    return -1;
  }
  return Checked(fd, path);
}

bool SafeFile::MakeDirectory(const std::string& dir, std::string& why) {
  std::error_code ec;
  namespace fs = std::filesystem;
  if (dir.empty()) return true;
  // symlink_status does not follow a link, so a dangling one counts as existing: mkdir is skipped
  // and the stat below reports the failure.
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    fs::path parent = fs::path(dir).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // EEXIST is no error here, as something else may have just made the name; the stat below
    // decides whether it is a directory.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      why = std::strerror(errno);
      return false;
    }
  }
  struct stat st{};
  if (stat(dir.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = "not a directory";
    return false;
  }
  return true;
}

bool SafeFile::WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    // A write may be interrupted or take only part: if 4 of 10 bytes go out, the loop goes on with
    // the other 6. On failure, earlier parts may already be in the file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace pf
