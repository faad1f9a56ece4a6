#pragma once
// Files in the data directory opened so they cannot be turned against the player: the folder is
// writable by whatever can write the home folder, so a name there may be a link to a system
// file, a hard link, a directory or another user's file. None of those is ever written
// through: each is logged and renamed aside (<name>.aside, .aside-2, ...), and a new private
// file (0600) takes its place. Links are never followed (O_NOFOLLOW), new files are created
// with O_EXCL.
#include <string>
#include <string_view>

namespace pf {

class SafeFile {
 public:
  // For appending (a log): a descriptor, or -1 (logged) when no safe file can be had.
  static int OpenAppend(const std::string& path);
  // A new, empty file for writing in full (a temporary before a rename); an old one is replaced.
  static int CreateFresh(const std::string& path);
  // For reading: -1 when absent or not a plain file of ours (anything but absent is logged).
  static int OpenRead(const std::string& path);
  // Leaves at `path` nothing or a plain file of ours with no other links, setting aside anything
  // else. False when something unsafe could not be moved.
  static bool Vet(const std::string& path);
  // Creates the data directory (0700, parents too) when missing; false with `why` when it is not a
  // directory that can be used.
  static bool MakeDirectory(const std::string& dir, std::string& why);
  // The whole of `data`, retrying short writes.
  static bool WriteAll(int fd, std::string_view data);
};

}  // namespace pf
