#pragma once
// Private to the platform. The settings file read as pages, without SQLite's locks or its -shm: the
// main file with the committed frames of its -wal laid over it, frame checksums checked. SQLite
// cannot read a WAL database where the -shm cannot grow (a full disk) and stops silently at a
// damaged frame; this reader still shows what the file holds and says what it left out.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace pf::settings_file {

class SettingsPages {
 public:
  // The database at `path` as a reader would see it after the last good commit in its -wal.
  static SettingsPages Read(const std::string& path);

  // Page size from the header, or from the -wal's header, or guessed from the b-tree pages
  // when the header is destroyed (0 when nothing looks like a page).
  uint32_t pageSize = 0;
  // The whole database, page 1 first.
  std::string bytes;
  // The first 100 bytes were not a database header and were rebuilt from the pages.
  bool headerRebuilt = false;
  // -wal: commits laid over the file, commits after a damaged frame (left out), and whether
  // such a frame was found.
  int walCommits = 0;
  int walCommitsDropped = 0;
  bool walDamaged = false;

  bool Empty() const { return bytes.empty() || pageSize == 0; }
  // A private in-memory copy SQLite can query (nothing is written anywhere); null when it cannot
  // be made. The caller closes it.
  sqlite3* OpenInMemory() const;
};

}  // namespace pf::settings_file
