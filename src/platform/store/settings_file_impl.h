#pragma once
// Private to the platform. The SQLite side of the settings store: one connection with its statements, the checks and
// repairs run before a file is trusted, and salvage from a damaged file. Only settings*.cpp use it.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/store/settings.h"

namespace pf::settings_file {

// Errors that mean the file itself is unusable, as opposed to locked, unwritable or absent:
// only these justify moving the user's file aside.
bool IsDamage(int rc);
// Locked by another connection: wait and retry, never give up the write.
bool IsBusy(int rc);

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  explicit Stmt(sqlite3_stmt* p) : s(p) {}
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
};

// One change to write, in the order the game made it.
struct Op {
  enum class Type { Set, Delete, DeleteAll } type = Type::Set;
  SettingsStore::Entry entry;  // key (and value for Set)
};

// A row as it is stored, decoded when possible.
struct Row {
  SettingsStore::Entry entry;
  bool readable = true;
  std::string detail;  // what an unreadable row holds
};

// Decodes the columns key, kind, ivalue, fvalue, svalue (from column `first`).
Row DecodeRow(sqlite3_stmt* s, int first);

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens read-write (creating the file), WAL + synchronous=NORMAL, the table, the statements.
  // `message` says which step failed.
  int Open(const std::string& path, int busyMs, std::string& message);
  void SetBusyTimeout(int ms);
  // One change, autocommit.
  int Apply(const Op& op);
  // Several changes in one transaction: all or none.
  int ApplyAll(const std::vector<Op>& ops);
  // Every row of the table.
  int LoadAll(std::vector<Row>& rows);
  // Checkpoint without waiting for anyone.
  void CheckpointPassive();
  sqlite3* db() const { return db_; }
  std::string Error() const;

 private:
  int Prepare(Stmt& st, const char* sql);
  sqlite3* db_ = nullptr;
  Stmt upsert_, del_, delAll_, begin_, commit_, rollback_;
};

struct Check {
  int rc = SQLITE_OK;
  bool damaged = false;
  std::string message;
};

// Looks at an existing file through a read-only connection (a read-write connection closing on
// a damaged file would delete its -wal, which may hold the newest saves).
Check CheckReadOnly(const std::string& path);
// A read-write open that rolls back a hot journal or recovers the WAL, keeping the -wal file.
bool RepairInterrupted(const std::string& path, std::string& message);
// The rows of the file read from its pages (main file plus the -wal's committed frames) through
// a private in-memory copy: what a reader sees, where SQLite itself cannot open the file.
bool LoadFromPages(const std::string& path, std::vector<Row>& rows, std::string& message);
// A -wal with a damaged frame and commits after it: keeps the commits before the frame in the
// file, a copy of the log as <path>-wal.damaged, and says how many commits were dropped.
void KeepGoodWalFrames(const std::string& path);
// A -wal that is not a write-ahead log at all (SQLite would silently ignore it).
bool WalIsGarbage(const std::string& path);

// Moves the database and its -wal/-shm/-journal out of the way with a time-stamped suffix.
bool MoveAside(const std::string& path, const std::string& why, std::string& movedTo);

// Every row that can still be read from a damaged file (raw values, so copies are exact): those
// SQLite reaches through the table (over a rebuilt header when the file's is gone), and those
// whose cells parse on any page. The loss is counted page by page: cells a readable page holds
// that did not parse, and pages that held rows but cannot say how many.
struct Salvage {
  std::vector<Row> rows;
  long long rowsInPages = -1;  // -1 when the file has no pages to read
  long long rowsLost = 0;
  int pagesUnreadable = 0;
  bool headerRebuilt = false;
};
Salvage ReadWhatCanBeRead(const std::string& path);

}  // namespace pf::settings_file
