#include "platform/store/settings_file_impl.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/store/settings_pages_impl.h"

namespace pf::settings_file {
namespace fs = std::filesystem;
using Kind = SettingsStore::Kind;

namespace {

constexpr int kSchemaVersion = 1;

const char* const kCreateSql =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK(kind IN (1,2,3)),"
    " ivalue INTEGER,"
    " fvalue REAL,"
    " svalue TEXT"
    ") WITHOUT ROWID";

const char* const kSelectAll = "SELECT key, kind, ivalue, fvalue, svalue FROM settings";

std::string Sqlerr(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::string ColumnText(sqlite3_stmt* s, int col) {
  const unsigned char* p = sqlite3_column_text(s, col);
  int n = sqlite3_column_bytes(s, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// Resets the statement and drops its bindings when the scope ends, whatever path it takes.
struct ResetGuard {
  sqlite3_stmt* s;
  ~ResetGuard() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  // A null data pointer would bind SQL NULL; an empty string must stay an empty string.
  // SQLITE_STATIC: every statement is stepped and reset while the caller's text is alive.
  sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int Step(sqlite3_stmt* s) {
  ResetGuard guard{s};
  int rc = sqlite3_step(s);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

std::string Describe(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL: return "nothing";
    case SQLITE_INTEGER: return "the number " + ColumnText(s, col);
    case SQLITE_FLOAT: return "the number " + ColumnText(s, col);
    case SQLITE_BLOB: return "binary data";
    default: return "the text '" + ColumnText(s, col).substr(0, 40) + "'";
  }
}

std::string CorruptSuffix(const std::string& why) {
  CalendarTime t = DeviceClock::LocalNow();
  char buf[48];
  std::snprintf(buf, sizeof buf, ".%s-%04d%02d%02d-%02d%02d%02d", why.c_str(), t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

uint32_t Be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
         uint32_t(uint8_t(b[at + 3]));
}

std::string ReadBytes(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string out;
  char buf[65536];
  while (in && out.size() < limit) {
    in.read(buf, sizeof buf);
    out.append(buf, static_cast<size_t>(in.gcount()));
  }
  return out;
}

}  // namespace

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  // An I/O error is a full disk, a failing device or a file that vanished: trouble, not damage.
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Row DecodeRow(sqlite3_stmt* s, int first) {
  Row r;
  r.entry.key = ColumnText(s, first);
  const int kindCol = first + 1, iCol = first + 2, fCol = first + 3, sCol = first + 4;
  long long kind = sqlite3_column_type(s, kindCol) == SQLITE_INTEGER ? sqlite3_column_int64(s, kindCol) : 0;
  auto bad = [&](const std::string& what) {
    r.readable = false;
    r.detail = what;
    return r;
  };
  switch (kind) {
    case 1: {
      if (sqlite3_column_type(s, iCol) != SQLITE_INTEGER) return bad("an int row holding " + Describe(s, iCol));
      sqlite3_int64 v = sqlite3_column_int64(s, iCol);
      // A hand-edited value beyond 32 bits is not an int this store ever wrote.
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return bad("an int row holding " + Describe(s, iCol) + ", beyond 32 bits");
      r.entry.kind = Kind::Int;
      r.entry.intValue = static_cast<int32_t>(v);
      return r;
    }
    case 2: {
      int t = sqlite3_column_type(s, fCol);
      if (t != SQLITE_FLOAT && t != SQLITE_INTEGER && t != SQLITE_NULL)
        return bad("a float row holding " + Describe(s, fCol));
      r.entry.kind = Kind::Float;
      // SQLite stores NaN as NULL; a NULL float can only have come from one.
      r.entry.floatValue = t == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                            : static_cast<float>(sqlite3_column_double(s, fCol));
      return r;
    }
    case 3:
      r.entry.kind = Kind::String;
      r.entry.stringValue = ColumnText(s, sCol);
      return r;
    default:
      return bad("a row of unknown kind " + Describe(s, kindCol));
  }
}

Connection::~Connection() {
  // Statements first: sqlite3_close refuses while any are alive.
  for (Stmt* st : {&upsert_, &del_, &delAll_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(st->s);
    st->s = nullptr;
  }
  if (db_) sqlite3_close(db_);
}

std::string Connection::Error() const { return Sqlerr(db_); }

void Connection::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

int Connection::Prepare(Stmt& st, const char* sql) {
  return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr);
}

int Connection::Open(const std::string& path, int busyMs, std::string& message) {
  auto fail = [&](int rc, const char* step) {
    message = std::string(step) + ": " + Sqlerr(db_);
    return rc;
  };
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyMs);
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &raw, nullptr);
  {
    Stmt st{raw};
    if (rc != SQLITE_OK) return fail(rc, "journal_mode");
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fail(rc, "journal_mode");
    std::string mode = ColumnText(st.s, 0);
    // WAL can be refused (e.g. some network file systems); a rollback journal still keeps data.
    if (mode != "wal") LogError("settings: WAL not available, using " + mode);
  }
  // See settings.h for why NORMAL. Checkpoints run on the store's background thread instead of
  // inside a set on the frame. The size limit is above what the WAL reaches between checkpoints
  // (~1,000 frames), so a set on the frame never has to truncate it; it only caps a WAL that
  // grew while checkpoints could not run.
  rc = sqlite3_exec(db_,
                    "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=16777216;",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "pragmas");
  rc = sqlite3_exec(db_, kCreateSql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "create table");
  rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &raw, nullptr);
  {
    Stmt st{raw};
    if (rc != SQLITE_OK) return fail(rc, "user_version");
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fail(rc, "user_version");
    if (sqlite3_column_int(st.s, 0) == 0) {
      rc = sqlite3_exec(db_, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(), nullptr, nullptr,
                        nullptr);
      if (rc != SQLITE_OK) return fail(rc, "user_version");
    }
  }
  struct {
    Stmt* st;
    const char* sql;
  } statements[] = {
      {&upsert_,
       "INSERT INTO settings(key, kind, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, "
       "fvalue = excluded.fvalue, svalue = excluded.svalue"},
      {&del_, "DELETE FROM settings WHERE key = ?1"},
      {&delAll_, "DELETE FROM settings"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (auto& s : statements) {
    rc = Prepare(*s.st, s.sql);
    if (rc != SQLITE_OK) {
      // A table of the same name but another shape is a file we cannot use either.
      fail(rc, "prepare");
      return (rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
    }
  }
  return SQLITE_OK;
}

int Connection::Apply(const Op& op) {
  switch (op.type) {
    case Op::Type::Delete: {
      ResetGuard guard{del_.s};
      BindText(del_.s, 1, op.entry.key);
      int rc = sqlite3_step(del_.s);
      return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    case Op::Type::DeleteAll: return Step(delAll_.s);
    case Op::Type::Set: break;
  }
  const SettingsStore::Entry& e = op.entry;
  sqlite3_stmt* s = upsert_.s;
  ResetGuard guard{s};
  BindText(s, 1, e.key);
  sqlite3_bind_int(s, 2, static_cast<int>(e.kind));
  if (e.kind == Kind::Int) sqlite3_bind_int(s, 3, e.intValue);
  if (e.kind == Kind::Float && !std::isnan(e.floatValue)) sqlite3_bind_double(s, 4, e.floatValue);
  if (e.kind == Kind::String) BindText(s, 5, e.stringValue);
  int rc = sqlite3_step(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Connection::ApplyAll(const std::vector<Op>& ops) {
  int rc = Step(begin_.s);
  if (rc != SQLITE_OK) return rc;
  for (const Op& op : ops) {
    rc = Apply(op);
    if (rc != SQLITE_OK) break;
  }
  if (rc == SQLITE_OK) rc = Step(commit_.s);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) Step(rollback_.s);
  return rc;
}

int Connection::LoadAll(std::vector<Row>& rows) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &raw, nullptr);
  Stmt st{raw};
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) rows.push_back(DecodeRow(st.s, 0));
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Connection::CheckpointPassive() {
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

Check CheckReadOnly(const std::string& path) {
  Check c;
  sqlite3* db = nullptr;
  auto fail = [&](int rc, const char* step) {
    c.rc = rc;
    c.damaged = IsDamage(rc);
    c.message = std::string(step) + ": " + Sqlerr(db);
    return c;
  };
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
  Stmt st{raw};
  if (rc != SQLITE_OK) return fail(rc, "quick_check");
  rc = sqlite3_step(st.s);
  if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc, "quick_check");
  std::string first = ColumnText(st.s, 0);
  if (first != "ok") {
    c.rc = SQLITE_CORRUPT;
    c.damaged = true;
    c.message = "quick_check: " + first;
    return c;
  }
  // A table of our name but another shape is not a store we can use: found here, before the
  // read-write open would change the file (journal mode, version) on its way to failing.
  sqlite3_stmt* rawShape = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid", -1, &rawShape, nullptr);
  Stmt shape{rawShape};
  if (rc != SQLITE_OK) return fail(rc, "table_info");
  std::string columns;
  while ((rc = sqlite3_step(shape.s)) == SQLITE_ROW) columns += ColumnText(shape.s, 0) + ",";
  if (rc != SQLITE_DONE) return fail(rc, "table_info");
  if (!columns.empty() && columns != "key,kind,ivalue,fvalue,svalue,") {
    c.rc = SQLITE_CORRUPT;
    c.damaged = true;
    c.message = "the settings table has other columns (" + columns.substr(0, columns.size() - 1) + ")";
  }
  return c;
}

bool LoadFromPages(const std::string& path, std::vector<Row>& rows, std::string& message) {
  SettingsPages pages = SettingsPages::Read(path);
  if (pages.Empty()) {
    message = "no database pages in it";
    return false;
  }
  sqlite3* db = pages.OpenInMemory();
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  if (!db) {
    message = "cannot make an in-memory copy";
    return false;
  }
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
  Stmt st{raw};
  if (rc != SQLITE_OK) {
    message = Sqlerr(db);
    // A file with no settings table yet holds nothing to show.
    return std::string(message).find("no such table") != std::string::npos;
  }
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) rows.push_back(DecodeRow(st.s, 0));
  if (rc != SQLITE_DONE) {
    message = Sqlerr(db);
    return false;
  }
  return true;
}

void KeepGoodWalFrames(const std::string& path) {
  std::error_code ec;
  if (fs::file_size(path + "-wal", ec) == 0 || ec) return;
  SettingsPages pages = SettingsPages::Read(path);
  if (!pages.walDamaged) return;
  // SQLite reads the log up to the damaged frame and ignores the rest; a checkpoint puts the
  // good part into the file, and the log itself is kept aside for whoever wants the rest.
  const std::string aside = path + "-wal.damaged";
  fs::copy_file(path + "-wal", aside, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    LogError("settings: " + path + "-wal has a damaged frame; cannot keep a copy (" + ec.message() +
             "), leaving it as it is");
    return;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  sqlite3_close(db);
  LogError("settings: " + path + "-wal has a damaged frame: kept the " + std::to_string(pages.walCommits) +
           " commits before it, dropped " + std::to_string(pages.walCommitsDropped) +
           " after it; the log is kept as " + aside +
           (rc == SQLITE_OK ? std::string() : " (the checkpoint failed: " + std::string(sqlite3_errstr(rc)) + ")"));
}

bool RepairInterrupted(const std::string& path, std::string& message) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    // Keep the -wal on close whatever happens: it may hold the newest saves.
    int persist = 1;
    sqlite3_file_control(db, nullptr, SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_busy_timeout(db, 2000);
    // Any read makes SQLite roll back a hot journal or rebuild the WAL index.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  }
  message = Sqlerr(db);
  sqlite3_close(db);
  return rc == SQLITE_OK;
}

bool WalIsGarbage(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path + "-wal", ec);
  if (ec || size == 0) return false;
  std::string head = ReadBytes(path + "-wal", 32);
  // SQLite writes the 32-byte header in one write, so a crash cannot leave a torn one.
  return head.size() < 32 || (Be32(head, 0) & ~1u) != 0x377f0682u;
}

bool MoveAside(const std::string& path, const std::string& why, std::string& movedTo) {
  std::string base = path + CorruptSuffix(why);
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    LogError("settings: cannot move " + path + " aside: " + ec.message());
    return false;
  }
  // Keep SQLite's naming so the moved copy can still be opened with its journal.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    std::error_code cec;
    if (fs::exists(path + companion, cec)) fs::rename(path + companion, target + companion, cec);
    if (cec) LogError("settings: cannot move " + path + companion + " aside: " + cec.message());
  }
  movedTo = target;
  return true;
}

Salvage ReadWhatCanBeRead(const std::string& path) {
  Salvage out;
  SettingsPages pages = SettingsPages::Read(path);
  SettingsPages::Scan scan = pages.ScanRows();
  if (!pages.Empty()) out.rowsInPages = scan.rowsHeld;
  out.rowsLost = scan.rowsLost;
  out.pagesUnreadable = scan.pagesUnreadable;
  out.headerRebuilt = pages.headerRebuilt;
  std::map<std::string, Row> found;
  for (Row& r : scan.rows) {
    std::string key = r.entry.key;
    found.emplace(std::move(key), std::move(r));
  }

  // What SQLite reaches through the table wins: it is the tree as last committed.
  sqlite3* db = pages.OpenInMemory();
  if (!db && sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
  }
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  if (db) {
    sqlite3_busy_timeout(db, 500);
    // As .dump does: lets SQLite read a file shorter than its header says (a truncated store).
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    // Scans from many starting keys, forwards and backwards, each going until it meets a damaged
    // page. Rows between two damaged pages are reached from a start that falls between them.
    auto tableScan = [&](const char* sql, const std::string* from) {
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return;
      Stmt st{raw};
      if (from) sqlite3_bind_text(st.s, 1, from->c_str(), static_cast<int>(from->size()), SQLITE_TRANSIENT);
      for (int n = 0; n < 1000000 && sqlite3_step(st.s) == SQLITE_ROW; ++n) {
        Row r = DecodeRow(st.s, 0);
        // SQLite hands back a damaged page's cells as they are: text that is not text is not kept.
        if (!r.readable || !SettingsPages::PlausibleText(r.entry.key) ||
            (r.entry.kind == SettingsStore::Kind::String && !SettingsPages::PlausibleText(r.entry.stringValue)))
          continue;
        std::string key = r.entry.key;
        found[key] = std::move(r);
      }
    };
    tableScan("SELECT key, kind, ivalue, fvalue, svalue FROM settings ORDER BY key", nullptr);
    tableScan("SELECT key, kind, ivalue, fvalue, svalue FROM settings ORDER BY key DESC", nullptr);
    std::vector<std::string> starts;
    for (int c = 0x20; c < 0x7f; ++c) {
      starts.push_back(std::string(1, char(c)));
      for (int d : {'0', '5', 'A', 'N', 'a', 'n'}) starts.push_back(std::string{char(c), char(d)});
    }
    for (const std::string& s : starts) {
      tableScan("SELECT key, kind, ivalue, fvalue, svalue FROM settings WHERE key >= ?1 ORDER BY key", &s);
      tableScan("SELECT key, kind, ivalue, fvalue, svalue FROM settings WHERE key < ?1 ORDER BY key DESC", &s);
    }
  }
  for (auto& [k, r] : found) out.rows.push_back(std::move(r));
  return out;
}

}  // namespace pf::settings_file
