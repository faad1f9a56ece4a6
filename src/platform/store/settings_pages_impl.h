#pragma once
// Private to the platform. The settings file read as pages, without SQLite's locks or its -shm: the
// main file with the committed frames of its -wal laid over it, frame checksums checked. SQLite
// cannot read a WAL database where the -shm cannot grow (a full disk) and stops silently at a
// damaged frame; this reader still shows what the file holds and says what it left out.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/store/settings_file_impl.h"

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
  // Pages the header promises that the file does not have.
  int pagesMissing = 0;

  bool Empty() const { return bytes.empty() || pageSize == 0; }

  // Every settings row whose cell parses, found page by page (not by walking the table from its
  // root, which stops at the first damaged page): through each b-tree page's cell pointers, and,
  // where those are damaged, by trying every offset for a cell of this table's shape.
  struct Scan {
    std::vector<Row> rows;          // one per key, from pages in use (free pages hold stale copies)
    long long rowsHeld = 0;         // cells the readable pages say they hold
    long long rowsLost = 0;         // of those, cells that did not parse
    int pagesUnreadable = 0;        // pages that held rows but whose header is gone (count unknown)
  };
  Scan ScanRows() const;
  // Text a save holds is UTF-8 without NUL; a damaged cell's text rarely is. Salvage keeps only
  // rows whose key and string pass.
  static bool PlausibleText(const std::string& text);
  // A private in-memory copy SQLite can query (nothing is written anywhere); null when it cannot
  // be made. The caller closes it.
  sqlite3* OpenInMemory() const;
};

}  // namespace pf::settings_file
