#include "platform/settings.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include "platform/clock.h"
#include "platform/log.h"

namespace pf {
namespace fs = std::filesystem;

namespace {

// Stamped into user_version when that reads "0", which is what SQLite reports for a database that
// never set it.
constexpr int kSchemaVersion = 1;
// How long a call waits on another connection's lock before giving SQLITE_BUSY, a code IsDamage
// does not count as damage.
constexpr int kBusyTimeoutMs = 2000;

// The kind numbers are the values of SettingsStore::Kind, so the two must change together. WITHOUT
// ROWID keeps the rows in the key's own tree, which serves both lookup by key and ORDER BY key.
const char* const kCreateSql =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK(kind IN (1,2,3)),"
    " ivalue INTEGER,"
    " fvalue REAL,"
    " svalue TEXT"
    ") WITHOUT ROWID";

// Errors that mean the file itself is unusable, as opposed to locked, unwritable or absent:
// only these justify moving the user's file aside.
bool IsDamage(int rc) {
  // Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xff is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
}

// sqlite3_open_v2 leaves the handle null only when it could not allocate one, hence the fixed
// text.
std::string Sqlerr(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Owns one prepared statement. Copying is deleted because two owners would finalize the same
// pointer; a null pointer is fine, as sqlite3_finalize ignores it.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  explicit Stmt(sqlite3_stmt* p) : s(p) {}
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
};

// Resets the statement and drops its bindings when the scope ends, whatever path it takes.
struct ResetGuard {
  sqlite3_stmt* s;
  ~ResetGuard() {
    // A stepped statement must be reset before it can be bound again. Clearing the bindings as
    // well is what lets Store bind only some parameters and have the others be NULL.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  // SQLITE_STATIC: every statement is stepped and its bindings cleared (ResetGuard) while the
  // caller's text is still alive, so no copy is needed.
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The text is fetched before the byte count because fetching may convert the value and change its
// length. Building from pointer and length keeps embedded zero bytes, and a NULL column gives an
// empty string.
std::string ColumnText(sqlite3_stmt* s, int col) {
  const unsigned char* p = sqlite3_column_text(s, col);
  int n = sqlite3_column_bytes(s, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// Decodes kind and value from columns first..first+3 (kind, ivalue, fvalue, svalue).
bool DecodeRow(sqlite3_stmt* s, int first, SettingsStore::Entry& e) {
  using Kind = SettingsStore::Kind;
  // Only the field that belongs to the kind is filled. When this returns false, e has not been
  // changed.
  switch (sqlite3_column_int(s, first)) {
    case 1: {
      sqlite3_int64 v = sqlite3_column_int64(s, first + 1);
      // A hand-edited value beyond 32 bits is not an int this store ever wrote.
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
      e.kind = Kind::Int;
      e.intValue = static_cast<int32_t>(v);
      return true;
    }
    case 2:
      e.kind = Kind::Float;
      // SQLite stores NaN as NULL; a NULL float can only have come from one.
      e.floatValue = sqlite3_column_type(s, first + 2) == SQLITE_NULL
                         ? std::numeric_limits<float>::quiet_NaN()
                         : static_cast<float>(sqlite3_column_double(s, first + 2));
      return true;
    case 3:
      e.kind = Kind::String;
      e.stringValue = ColumnText(s, first + 3);
      return true;
    default:
      return false;
  }
}

// The zero-padded fields make names sort by time. With a four-digit year the suffix is 24
// characters, which fits the buffer with its terminator.
std::string CorruptSuffix() {
  CalendarTime t = DeviceClock::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, ".corrupt-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return buf;
}

// Renames the database and its -wal/-shm companions out of the way, keeping SQLite's naming so
// the moved copy can still be inspected with its journal.
bool MoveAside(const std::string& path, std::string& movedTo) {
  std::string base = path + CorruptSuffix();
  std::string target = base;
  std::error_code ec;
  // Two moves within the same second would share a name, so the second becomes base-2 and the next
  // base-3; on POSIX a rename onto an existing file would replace it.
  for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  // The main file goes first: if it cannot be moved, the companions stay beside it and the set
  // remains whole.
  fs::rename(path, target, ec);
  if (ec) {
    LogError("settings: cannot move damaged " + path + " aside: " + ec.message());
    return false;
  }
  // A journal left under the old name would be found by the fresh database created there. Each
  // companion has its own error code, so one failure is logged without stopping the others.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    std::error_code cec;
    if (fs::exists(path + companion, cec)) fs::rename(path + companion, target + companion, cec);
    if (cec) LogError("settings: cannot move " + path + companion + " aside: " + cec.message());
  }
  movedTo = target;
  return true;
}

}  // namespace

// The connection with everything prepared on it. It also serves as a short-lived probe in
// CheckExisting, where the statements stay null.
struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  std::string path;
  bool persistent = false;
  // Mutable because const reads lock it too. It is not recursive, so code holding it must not call
  // Load, Store or another locking method.
  mutable std::mutex mutex;
  Stmt get, upsert, has, del, delAll, all;

  ~Impl() {
    // Statements first: sqlite3_close refuses while any are alive.
    for (Stmt* st : {&get, &upsert, &has, &del, &delAll, &all}) {
      sqlite3_finalize(st->s);
      // The Stmt members are destroyed after this body runs, so a pointer left in place would be
      // finalized twice.
      st->s = nullptr;
    }
    // A failed sqlite3_open_v2 can still hand back a handle, which has to be closed as well.
    if (db) sqlite3_close(db);
  }

  // Result of an attempt to open: rc is the SQLite code of the first failure (SQLITE_OK when
  // usable); damaged says the failure points at the file's content.
  struct Attempt {
    int rc = SQLITE_OK;
    bool damaged = false;
    std::string message;
  };

  // Runs once per Impl. After a failure the Impl may be half set up and must be dropped; its
  // destructor releases whatever was opened or prepared.
  Attempt Init(const std::string& filePath, bool inMemory) {
    path = filePath;
    persistent = !inMemory;
    if (!inMemory) {
      // Check an existing file through a read-only connection first: a read-write connection
      // closing on a damaged file deletes its -wal, which may hold the newest saves.
      std::error_code ec;
      // For a missing file file_size returns the largest uintmax_t, which is above 0, so ec must
      // be tested too. An empty file skips the check because SQLite treats it as a new database.
      if (fs::file_size(filePath, ec) > 0 && !ec) {
        Attempt check = CheckExisting(filePath);
        if (check.rc != SQLITE_OK) return check;
      }
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(filePath.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "open");
    // From here on rc may hold an extended code, so comparisons with primary codes need the & 0xff
    // mask.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // An in-memory database cannot use WAL, so asking for it would only log a needless message.
    if (!inMemory) {
      std::string mode;
      rc = PragmaText("PRAGMA journal_mode=WAL", mode);
      if (rc != SQLITE_OK) return Fail(rc, "journal_mode");
      // WAL can be refused (e.g. some network file systems); rollback journal still keeps data.
      if (mode != "wal") LogError("settings: WAL not available (" + mode + "), using " + mode);
    }
    // In WAL mode FULL syncs the log at each commit; NORMAL would leave recent commits unsynced
    // until a checkpoint.
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "synchronous");
    rc = sqlite3_exec(db, kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "create table");
    std::string version;
    rc = PragmaText("PRAGMA user_version", version);
    if (rc != SQLITE_OK) return Fail(rc, "user_version");
    if (version == "0") {
      rc = sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(),
                        nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fail(rc, "user_version");
    }

    // Prepared only after the table exists, since preparing against a missing table fails. The
    // upsert overwrites every value column, so a key that changes from int to string does not keep
    // its old ivalue.
    struct { Stmt* st; const char* sql; } statements[] = {
        {&get, "SELECT kind, ivalue, fvalue, svalue FROM settings WHERE key = ?1"},
        {&upsert,
         "INSERT INTO settings(key, kind, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, "
         "fvalue = excluded.fvalue, svalue = excluded.svalue"},
        {&has, "SELECT 1 FROM settings WHERE key = ?1"},
        {&del, "DELETE FROM settings WHERE key = ?1"},
        {&delAll, "DELETE FROM settings"},
        {&all, "SELECT key, kind, ivalue, fvalue, svalue FROM settings ORDER BY key"},
    };
    for (auto& s : statements) {
      rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, &s.st->s, nullptr);
      if (rc != SQLITE_OK) {
        // A table of the same name but another shape is a file we cannot use either.
        Attempt a = Fail(rc, "prepare");
        // A missing column is reported as plain SQLITE_ERROR, which IsDamage does not count, so it
        // is added for this step alone.
        a.damaged = a.damaged || (rc & 0xff) == SQLITE_ERROR;
        return a;
      }
    }
    return {};
  }

  // Call it directly after the failing step: sqlite3_errmsg describes the most recent call on the
  // connection, and another call in between could replace the text.
  Attempt Fail(int rc, const char* step) {
    Attempt a;
    a.rc = rc;
    a.damaged = IsDamage(rc);
    a.message = std::string(step) + ": " + Sqlerr(db);
    return a;
  }

  static Attempt CheckExisting(const std::string& filePath) {
    // A local Impl closes the read-only handle on every return path, so the file is released
    // before Init opens it for writing.
    Impl probe;
    int rc = sqlite3_open_v2(filePath.c_str(), &probe.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) return probe.Fail(rc, "open");
    sqlite3_extended_result_codes(probe.db, 1);
    sqlite3_busy_timeout(probe.db, kBusyTimeoutMs);
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(probe.db, "PRAGMA quick_check", -1, &raw, nullptr);
    // Declared after probe and therefore destroyed first, which finalizes the statement before the
    // connection closes.
    Stmt st{raw};
    if (rc != SQLITE_OK) return probe.Fail(rc, "quick_check");
    rc = sqlite3_step(st.s);
    // quick_check gives at least one row, the single row "ok" when it finds nothing wrong.
    // Finishing without a row is therefore reported as corruption.
    if (rc != SQLITE_ROW) return probe.Fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc, "quick_check");
    std::string first = ColumnText(st.s, 0);
    if (first != "ok") {
      Attempt a;
      a.rc = SQLITE_CORRUPT;
      a.damaged = true;
      a.message = "quick_check: " + first;
      return a;
    }
    return {};
  }

  int PragmaText(const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt st{raw};
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
      out = ColumnText(st.s, 0);
      return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Called with the mutex held and before ResetGuard runs, so Sqlerr still describes the step that
  // failed.
  void LogStepError(const char* what, std::string_view key) const {
    LogError("settings: " + std::string(what) + " '" + std::string(key) + "' failed: " + Sqlerr(db));
  }

  // Reads one row into e; false when missing or failed.
  bool Load(std::string_view key, Entry& e) const {
    std::lock_guard lock(mutex);
    // Declared after the lock, so the statement is reset before the mutex is released and the next
    // thread finds it ready to bind. The other methods keep the same order.
    ResetGuard guard{get.s};
    BindText(get.s, 1, key);
    int rc = sqlite3_step(get.s);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
      LogStepError("read", key);
      return false;
    }
    if (!DecodeRow(get.s, 0, e)) {
      LogError("settings: '" + std::string(key) + "' holds a value this store cannot read");
      return false;
    }
    return true;
  }

  // Binds only the column of the given kind; the rest are NULL because the previous use cleared
  // them. SetInt("coins", 7) writes kind 1, ivalue 7, and NULL for fvalue and svalue. A NaN is
  // left unbound and comes back through DecodeRow's NULL case.
  bool Store(std::string_view key, Kind kind, int32_t i, float f, std::string_view s) {
    std::lock_guard lock(mutex);
    ResetGuard guard{upsert.s};
    BindText(upsert.s, 1, key);
    sqlite3_bind_int(upsert.s, 2, static_cast<int>(kind));
    if (kind == Kind::Int) sqlite3_bind_int(upsert.s, 3, i);
    if (kind == Kind::Float && !std::isnan(f)) sqlite3_bind_double(upsert.s, 4, f);
    if (kind == Kind::String) BindText(upsert.s, 5, s);
    if (sqlite3_step(upsert.s) != SQLITE_DONE) {
      LogStepError("write", key);
      return false;
    }
    return true;
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::CreateInMemory() {
  auto impl = std::make_unique<Impl>();
  Impl::Attempt a = impl->Init(":memory:", true);
  if (a.rc != SQLITE_OK) {
    LogError("settings: in-memory store failed: " + a.message);
    return nullptr;
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

// Tries at most twice. A failure that is not damage, such as a locked file, returns null and
// leaves the file where it is.
std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& dbPath) {
  auto impl = std::make_unique<Impl>();
  Impl::Attempt a = impl->Init(dbPath, false);
  if (a.rc == SQLITE_OK) return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));

  if (!a.damaged) {
    LogError("settings: cannot open " + dbPath + ": " + a.message);
    return nullptr;
  }
  impl.reset();  // release the file before renaming it
  std::string movedTo;
  LogError("settings: " + dbPath + " is damaged (" + a.message + ")");
  if (!MoveAside(dbPath, movedTo)) return nullptr;
  LogError("settings: moved the damaged file to " + movedTo + " and started a fresh store");

  impl = std::make_unique<Impl>();
  // The path is now vacant, so Init skips the check and creates the file. A second failure is
  // final and nothing more is moved.
  a = impl->Init(dbPath, false);
  if (a.rc != SQLITE_OK) {
    LogError("settings: cannot create a fresh " + dbPath + ": " + a.message);
    return nullptr;
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

namespace {
std::unique_ptr<SettingsStore> g_store;
// Kept apart from g_store because that pointer is also set when Settings() has made an in-memory
// store.
bool g_fileBacked = false;
}  // namespace

bool SettingsStore::Open(const std::string& dataDir) {
  // Drops the previous store first, so its connection is closed before the same file may be opened
  // again. Values held in an in-memory store are lost here, not copied over.
  Close();
  std::error_code ec;
  if (!dataDir.empty()) fs::create_directories(dataDir, ec);
  if (ec) {
    LogError("settings: cannot create data directory " + dataDir + ": " + ec.message());
  } else {
    fs::path file = fs::path(dataDir.empty() ? "." : dataDir) / kFileName;
    g_store = OpenFile(file.string());
  }
  g_fileBacked = g_store != nullptr;
  if (!g_fileBacked) LogError("settings: progress will not be kept this run (in-memory store)");
  return g_fileBacked;
}

void SettingsStore::Close() {
  g_store.reset();
  g_fileBacked = false;
}

bool SettingsStore::IsOpen() { return g_fileBacked; }

// The store is created on first use and stays until Open or Close replaces it, so values set in
// between can be read back.
SettingsStore& Settings() {
  if (!g_store) {
    g_store = SettingsStore::CreateInMemory();
    // An in-memory SQLite database only fails without memory; nothing sensible remains then.
    if (!g_store) std::abort();
  }
  return *g_store;
}

// Kinds are not converted: if the key holds the float 3.0, GetInt(key, 5) returns 5.
int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  Entry e;
  return impl_->Load(key, e) && e.kind == Kind::Int ? e.intValue : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  Entry e;
  return impl_->Load(key, e) && e.kind == Kind::Float ? e.floatValue : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  Entry e;
  // The explicit move is needed because a member of a local is not moved implicitly on return.
  if (impl_->Load(key, e) && e.kind == Kind::String) return std::move(e.stringValue);
  return std::string(defaultValue);
}

bool SettingsStore::Lookup(std::string_view key, Entry& entry) const {
  // Decoding into a local leaves the caller's entry untouched on failure. The key is filled in
  // here because the query does not select it.
  Entry e;
  if (!impl_->Load(key, e)) return false;
  e.key = std::string(key);
  entry = std::move(e);
  return true;
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  return impl_->Store(key, Kind::Int, value, 0, {});
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
  return impl_->Store(key, Kind::Float, 0, value, {});
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  return impl_->Store(key, Kind::String, 0, 0, value);
}

// Tests only that the row exists, so it can be true for a key whose value Lookup cannot decode. A
// failed query is logged and gives false.
bool SettingsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  ResetGuard guard{impl_->has.s};
  BindText(impl_->has.s, 1, key);
  int rc = sqlite3_step(impl_->has.s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->LogStepError("lookup", key);
  return rc == SQLITE_ROW;
}

bool SettingsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  ResetGuard guard{impl_->del.s};
  BindText(impl_->del.s, 1, key);
  if (sqlite3_step(impl_->del.s) != SQLITE_DONE) {
    impl_->LogStepError("delete", key);
    return false;
  }
  // Must be read under the same lock as the delete, because another write would replace the count.
  // A missing key gives 0 and so false, with nothing logged.
  return sqlite3_changes(impl_->db) > 0;
}

// Succeeds on an empty table too; unlike DeleteKey, the result does not say whether anything was
// removed.
bool SettingsStore::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  ResetGuard guard{impl_->delAll.s};
  if (sqlite3_step(impl_->delAll.s) != SQLITE_DONE) {
    impl_->LogStepError("delete", "*");
    return false;
  }
  return true;
}

std::vector<SettingsStore::Entry> SettingsStore::All() const {
  std::vector<Entry> out;
  std::lock_guard lock(impl_->mutex);
  sqlite3_stmt* s = impl_->all.s;
  ResetGuard guard{s};
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Entry e;
    e.key = ColumnText(s, 0);
    // Column 0 is the key here, so the value columns start at 1. A row that cannot be decoded is
    // left out and the listing goes on.
    if (!DecodeRow(s, 1, e)) continue;
    out.push_back(std::move(e));
  }
  // After an error partway through, the entries read so far are still returned, and only the log
  // shows that the list is short.
  if (rc != SQLITE_DONE) impl_->LogStepError("list", "*");
  return out;
}

bool SettingsStore::IsPersistent() const { return impl_->persistent; }
const std::string& SettingsStore::FilePath() const { return impl_->path; }

// SaveDocument writes these words into save files and compares against them when reading, so
// changing one breaks existing saves.
const char* SettingsStore::KindName(Kind kind) {
  switch (kind) {
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::String: return "string";
  }
  return "?";
}

std::string SettingsStore::Entry::ValueText() const {
  switch (kind) {
    case Kind::Int: return std::to_string(intValue);
    case Kind::Float: {
      char buf[64];
      // to_chars adds no terminator, so r.ptr marks the end. Formatting as float matters: 0.1f
      // gives "0.1", while widened to double it would give 0.10000000149011612.
      auto r = std::to_chars(buf, buf + sizeof buf, floatValue);
      return std::string(buf, r.ptr);
    }
    case Kind::String: return stringValue;
  }
  return {};
}

// The first usable source wins, and a variable that is set but empty counts as unset. Without HOME
// the result is pinfish-data under the working directory, or that bare relative name if the
// directory cannot be read.
std::string ResolveDataDir(const std::string& cliOverride) {
  if (!cliOverride.empty()) return cliOverride;
  const char* env = std::getenv("PINFISH_DATA_DIR");
  if (env && *env) return env;
  // XDG asks that a relative value be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return (fs::path(xdg) / "pinfish").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "pinfish").string();
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return (ec ? fs::path("pinfish-data") : cwd / "pinfish-data").string();
}

}  // namespace pf
