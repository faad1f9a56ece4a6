#include "platform/store/settings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/safe_file.h"
#include "platform/store/settings_checkpointer.h"
#include "platform/store/settings_file_impl.h"

namespace pf {
namespace fs = std::filesystem;
using namespace settings_file;

namespace {

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct KeyEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

constexpr auto kRetryDelay = std::chrono::milliseconds(100);
// A full disk or a read-only folder is not over in a moment: no need to hammer it.
constexpr auto kTroubleRetryDelay = std::chrono::milliseconds(500);
constexpr int kBackgroundBusyMs = 1000;
constexpr int kOpenBusyMs = 2000;

}  // namespace

struct SettingsStore::Impl {
  std::string path = ":memory:";
  // Backed by a file, even while the file cannot be opened for writing.
  bool persistent = false;
  mutable std::mutex mutex;
  std::unordered_map<std::string, Row, KeyHash, KeyEq> rows;
  mutable std::unordered_set<std::string, KeyHash, KeyEq> reported;  // keys already logged as unreadable

  // The frame's connection; null for an in-memory store, and while the file cannot be written
  // (writes then queue for the background thread, which keeps trying).
  std::unique_ptr<Connection> file;
  // Writes the file has not taken yet, oldest first. While any are pending (or being written by
  // the background thread) new writes queue behind them, so the file sees them in order.
  std::vector<Op> pending;
  bool inFlight = false;
  bool busyLogged = false;
  // Saving fails for a reason other than a lock (full disk, read-only file or folder): said once
  // in the log and once to the player per spell of trouble.
  bool troubleLogged = false;
  bool noticeWaiting = false;
  std::condition_variable wake;
  bool stop = false;
  std::thread background;  // writes what the file refused on the frame
  SettingsCheckpointer checkpointer;

  ~Impl() { Shutdown(); }

  void RecallMovedAside();

  void Shutdown() {
    if (background.joinable()) {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      wake.notify_all();
      background.join();
    }
    if (persistent && !pending.empty()) {
      std::unique_lock lock(mutex);
      FlushLocked(lock, kOpenBusyMs);
      if (!pending.empty()) {
        std::string keys;
        size_t listed = 0;
        for (const Op& op : pending) {
          if (++listed > 10) {
            keys += ", ...";
            break;
          }
          keys += (keys.empty() ? "" : ", ") + op.entry.key;
        }
        LogError("settings: quitting with " + std::to_string(pending.size()) +
                 " changes that could not be saved (" + keys + "): " + (file ? file->Error() : lastProblem));
      }
    }
    checkpointer.Stop();
    file.reset();
  }

  std::string lastProblem;

  // Said once per spell of trouble; a lock held by another process is not trouble of this kind.
  void Trouble(const std::string& why) {
    lastProblem = why;
    if (troubleLogged) return;
    troubleLogged = true;
    noticeWaiting = true;
    LogError("settings: progress cannot be saved right now (" + why +
             "); keeping this run's changes in memory and trying again");
  }

  void Recovered(size_t written) {
    if (troubleLogged || busyLogged)
      LogInfo("settings: the store took the " + std::to_string(written) + " changes kept in memory");
    troubleLogged = false;
    busyLogged = false;
    noticeWaiting = false;
  }

  void StartBackground() {
    background = std::thread([this] { BackgroundLoop(); });
    checkpointer.Start(path);
  }

  size_t writtenSinceTrouble = 0;

  void BackgroundLoop() {
    std::unique_ptr<Connection> conn;
    bool openLogged = false;
    std::unique_lock lock(mutex);
    while (!stop) {
      wake.wait(lock, [&] { return stop || !pending.empty(); });
      if (stop) break;
      if (!conn) {
        // Opened here, not in the constructor, so a file locked at start is simply tried again later.
        lock.unlock();
        auto c = std::make_unique<Connection>();
        std::string message;
        int rc = c->Open(path, kBackgroundBusyMs, message);
        lock.lock();
        if (rc != SQLITE_OK) {
          if (IsBusy(rc)) {
            if (!openLogged) LogError("settings: background writer cannot open " + path + " yet: " + message);
            openLogged = true;
          } else {
            Trouble(message);
          }
          wake.wait_for(lock, IsBusy(rc) ? kRetryDelay : kTroubleRetryDelay, [&] { return stop; });
          continue;
        }
        conn = std::move(c);
      }
      if (!pending.empty() && !inFlight) {
        std::vector<Op> ops;
        ops.swap(pending);
        inFlight = true;
        lock.unlock();
        int rc = conn->ApplyAll(ops);
        lock.lock();
        inFlight = false;
        if (rc == SQLITE_OK) {
          checkpointer.NoteSets(static_cast<int>(ops.size()));
          writtenSinceTrouble += ops.size();
          if (pending.empty()) {
            Recovered(writtenSinceTrouble);
            writtenSinceTrouble = 0;
          }
        } else {
          if (!IsBusy(rc)) Trouble(conn->Error());
          // Put them back in front of anything queued meanwhile, and try again shortly.
          ops.insert(ops.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
          pending.swap(ops);
          wake.notify_all();
          wake.wait_for(lock, IsBusy(rc) ? kRetryDelay : kTroubleRetryDelay, [&] { return stop; });
          continue;
        }
        wake.notify_all();
      }
    }
  }

  // Writes `op` now, or queues it behind earlier writes. Caller holds the lock.
  bool Write(Op op) {
    if (!persistent) return true;
    if (batchDepth > 0) {
      batch.push_back(std::move(op));
      return true;
    }
    std::vector<Op> one;
    one.push_back(std::move(op));
    return WriteAll(std::move(one));
  }

  // Writes `ops` in one transaction now, or queues them behind earlier writes.
  bool WriteAll(std::vector<Op> ops) {
    if (ops.empty()) return true;
    if (!file || !pending.empty() || inFlight) {
      for (Op& op : ops) pending.push_back(std::move(op));
      wake.notify_all();
      return false;
    }
    int rc = ops.size() == 1 ? file->Apply(ops.front()) : file->ApplyAll(ops);
    if (rc == SQLITE_OK) {
      checkpointer.NoteSets(static_cast<int>(ops.size()));
      return true;
    }
    if (IsBusy(rc)) {
      if (!busyLogged) {
        LogError("settings: the store refused a write ('" + ops.front().entry.key + "': " + file->Error() +
                 "); keeping changes in memory and retrying");
        busyLogged = true;
      }
    } else {
      Trouble(file->Error());
    }
    for (Op& op : ops) pending.push_back(std::move(op));
    wake.notify_all();
    return false;
  }

  // Changes made inside a batch, written together when the outermost batch ends.
  int batchDepth = 0;
  std::vector<Op> batch;

  bool FlushLocked(std::unique_lock<std::mutex>& lock, int waitMs) {
    if (!persistent) return true;
    wake.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !inFlight; });
    if (inFlight) return false;
    if (pending.empty()) return true;
    if (!file) {
      auto c = std::make_unique<Connection>();
      std::string message;
      if (c->Open(path, waitMs, message) != SQLITE_OK) {
        lastProblem = message;
        return false;
      }
      file = std::move(c);
    }
    file->SetBusyTimeout(waitMs);
    int rc = file->ApplyAll(pending);
    file->SetBusyTimeout(kFrameBusyMs);
    if (rc != SQLITE_OK) return false;
    checkpointer.NoteSets(static_cast<int>(pending.size()));
    Recovered(writtenSinceTrouble + pending.size());
    writtenSinceTrouble = 0;
    pending.clear();
    return true;
  }

  // The readable entry of `key`, or null (logging an unreadable row once).
  const Entry* Find(std::string_view key) const {
    auto it = rows.find(key);
    if (it == rows.end()) return nullptr;
    if (!it->second.readable) {
      if (reported.insert(std::string(key)).second)
        LogError("settings: '" + std::string(key) + "' holds " + it->second.detail + ", which this store cannot read;"
                 " using the default");
      return nullptr;
    }
    return &it->second.entry;
  }

  // Reading a key as another kind than it holds: the default, and one line naming the key.
  void WrongKind(std::string_view key, Kind held, Kind asked) const {
    if (reported.insert(std::string(key)).second)
      LogError("settings: '" + std::string(key) + "' holds " + KindName(held) + ", read as " + KindName(asked) +
               "; using the default");
  }

  bool Store(std::string_view key, Kind kind, int32_t i, float f, std::string_view s) {
    std::lock_guard lock(mutex);
    Op op;
    op.entry.key = std::string(key);
    op.entry.kind = kind;
    op.entry.intValue = kind == Kind::Int ? i : 0;
    op.entry.floatValue = kind == Kind::Float ? f : 0.0f;
    if (kind == Kind::String) op.entry.stringValue = std::string(s);
    Row& r = rows[op.entry.key];
    r.entry = op.entry;
    r.readable = true;
    r.detail.clear();
    reported.erase(op.entry.key);
    return Write(std::move(op));
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::CreateInMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

namespace {

// A fresh store at `path` holding the rows salvaged from a damaged copy.
bool CopyIntoFresh(Connection& conn, const Salvage& salvage) {
  std::vector<Op> ops;
  for (const Row& r : salvage.rows) ops.push_back({Op::Type::Set, r.entry});
  return ops.empty() || conn.ApplyAll(ops) == SQLITE_OK;
}

std::string LostText(const Salvage& salvage, size_t) {
  if (salvage.rowsInPages < 0) return "how many were lost cannot be told";
  std::string text = std::to_string(salvage.rowsLost) + " lost";
  if (salvage.pagesUnreadable > 0)
    text += ", and " + std::to_string(salvage.pagesUnreadable) +
            (salvage.pagesUnreadable == 1 ? " page" : " pages") + " of rows destroyed (how many rows cannot be told)";
  if (salvage.headerRebuilt) text += "; the file's header was rebuilt from its pages";
  return text;
}

}  // namespace

// The newest store an earlier start set aside, when it holds more than the store now open
// and is not newer than it: a store moved aside by mistake, or one whose salvage failed then,
// comes back instead of being forgotten. Its rows win over the young store's; the file is
// renamed *.restored so it is offered once.
void SettingsStore::Impl::RecallMovedAside() {
  Impl& impl = *this;
  const fs::path db(impl.path);
  std::error_code ec;
  const std::string prefix = db.filename().string() + ".corrupt-";
  fs::path newest;
  fs::file_time_type newestTime{};
  for (const auto& e : fs::directory_iterator(db.parent_path().empty() ? "." : db.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    bool companion = false;
    for (const char* tail : {"-wal", "-shm", "-journal", ".restored", ".ignored", ".damaged", ".salvaged"})
      if (name.size() > std::strlen(tail) && name.compare(name.size() - std::strlen(tail), std::string::npos, tail) == 0)
        companion = true;
    std::error_code tec;
    // Salvaged when it was set aside: its rows are in the store already, perhaps changed since.
    if (companion || !e.is_regular_file(tec) || fs::exists(e.path().string() + ".salvaged", tec)) continue;
    auto t = e.last_write_time(tec);
    if (!tec && (newest.empty() || t > newestTime)) {
      newest = e.path();
      newestTime = t;
    }
  }
  if (newest.empty()) return;
  std::error_code tec;
  if (newestTime > fs::last_write_time(db, tec) && !tec) return;
  Salvage old = ReadWhatCanBeRead(newest.string());
  if (old.rows.size() <= impl.rows.size()) return;
  std::vector<Op> ops;
  for (const Row& r : old.rows) ops.push_back({Op::Type::Set, r.entry});
  if (impl.file->ApplyAll(ops) != SQLITE_OK) {
    LogError("settings: could not bring back the rows of " + newest.string() + ": " + impl.file->Error());
    return;
  }
  const size_t before = impl.rows.size();
  for (Row& r : old.rows) {
    std::string key = r.entry.key;
    impl.rows[key] = std::move(r);
  }
  std::string target = newest.string() + ".restored";
  fs::rename(newest, target, tec);
  for (const char* c : {"-wal", "-shm", "-journal"}) {
    std::error_code cec;
    if (fs::exists(newest.string() + c, cec)) fs::rename(newest.string() + c, target + c, cec);
  }
  LogError("settings: brought back " + std::to_string(old.rows.size()) + " keys from " + newest.string() +
           ", which an earlier start had set aside (the store in use held " + std::to_string(before) + ")" +
           (tec ? "" : "; it is now " + target));
}

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& dbPath) {
  std::error_code ec;
  // A link or a foreign file in the save's place is set aside, never written through; a new
  // save is private to the player.
  for (const char* companion : {"", "-wal", "-shm", "-journal"})
    if (!SafeFile::Vet(dbPath + companion)) return nullptr;
  if (!fs::exists(fs::symlink_status(dbPath, ec))) {
    int fd = SafeFile::CreateFresh(dbPath);
    if (fd >= 0) close(fd);
  }
  std::optional<Salvage> salvaged;
  std::string movedTo;
  // Set when the file is there but cannot be written now: it is read from its pages instead.
  std::string trouble;
  if (fs::file_size(dbPath, ec) > 0 && !ec) {
    Check check = CheckReadOnly(dbPath);
    if (check.rc != SQLITE_OK && !check.damaged && !IsBusy(check.rc)) {
      // A crash can leave a hot rollback journal or a WAL whose index must be rebuilt; a
      // read-only connection cannot do either, one read-write open can.
      std::string why;
      if (RepairInterrupted(dbPath, why)) {
        LogInfo("settings: finished what an interrupted run left in " + dbPath + " (" + check.message + ")");
        check = CheckReadOnly(dbPath);
      }
    }
    if (check.damaged) {
      LogError("settings: " + dbPath + " is damaged (" + check.message + ")");
      if (!MoveAside(dbPath, "corrupt", movedTo)) return nullptr;
      salvaged = ReadWhatCanBeRead(movedTo);
    } else if (check.rc != SQLITE_OK) {
      trouble = check.message;
    } else {
      KeepGoodWalFrames(dbPath);
      if (WalIsGarbage(dbPath)) {
        std::error_code wec;
        std::string target = dbPath + "-wal.ignored";
        fs::rename(dbPath + "-wal", target, wec);
        LogError("settings: " + dbPath + "-wal is not a write-ahead log; ignored it" +
                 (wec ? " (cannot move it aside: " + wec.message() + ")" : " and moved it to " + target));
      }
    }
  }

  auto impl = std::make_unique<Impl>();
  impl->path = dbPath;
  impl->persistent = true;
  if (trouble.empty()) {
    impl->file = std::make_unique<Connection>();
    std::string message;
    int rc = impl->file->Open(dbPath, kOpenBusyMs, message);
    // Damage found only now: set aside and start again once.
    if (rc != SQLITE_OK && IsDamage(rc) && !salvaged) {
      impl->file.reset();
      LogError("settings: " + dbPath + " is damaged (" + message + ")");
      if (!MoveAside(dbPath, "corrupt", movedTo)) return nullptr;
      salvaged = ReadWhatCanBeRead(movedTo);
      impl->file = std::make_unique<Connection>();
      rc = impl->file->Open(dbPath, kOpenBusyMs, message);
    }
    if (rc != SQLITE_OK) {
      trouble = message;
      impl->file.reset();
    }
  }

  if (!trouble.empty()) {
    // Full disk, read-only folder, no permission, a lock: the file stays where it is, the
    // player sees what it holds, and this run's changes wait in memory until it takes them.
    std::vector<Row> loaded;
    std::string why;
    if (!LoadFromPages(dbPath, loaded, why)) LogError("settings: cannot read " + dbPath + " either: " + why);
    for (Row& r : loaded) {
      std::string key = r.entry.key;
      impl->rows.emplace(std::move(key), std::move(r));
    }
    impl->Trouble("cannot open " + dbPath + " for writing: " + trouble);
    impl->StartBackground();
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
  }

  if (salvaged) {
    size_t saved = salvaged->rows.size();
    if (!CopyIntoFresh(*impl->file, *salvaged)) {
      LogError("settings: could not copy the readable rows into the fresh store: " + impl->file->Error());
      saved = 0;
    }
    LogError("settings: moved the damaged file to " + movedTo + "; saved " + std::to_string(saved) +
             " keys into a fresh store, " + LostText(*salvaged, saved));
    // Marks the copy as salvaged, so a later start does not offer its old rows back.
    if (int fd = SafeFile::CreateFresh(movedTo + ".salvaged"); fd >= 0) close(fd);
  }
  std::vector<Row> loaded;
  int rc = impl->file->LoadAll(loaded);
  if (rc != SQLITE_OK) {
    LogError("settings: cannot read " + dbPath + ": " + impl->file->Error());
    return nullptr;
  }
  for (Row& r : loaded) {
    std::string key = r.entry.key;
    impl->rows.emplace(std::move(key), std::move(r));
  }
  if (!salvaged) impl->RecallMovedAside();
  impl->file->SetBusyTimeout(kFrameBusyMs);
  impl->StartBackground();
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

namespace {
std::unique_ptr<SettingsStore> g_store;
bool g_fileBacked = false;
}  // namespace

bool SettingsStore::Open(const std::string& dataDir) {
  Close();
  std::string why;
  if (!SafeFile::MakeDirectory(dataDir, why)) {
    LogError("settings: cannot create data directory " + dataDir + ": " + why);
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

SettingsStore& Settings() {
  if (!g_store) g_store = SettingsStore::CreateInMemory();
  return *g_store;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const Entry* e = impl_->Find(key);
  if (!e) return defaultValue;
  if (e->kind == Kind::Int) return e->intValue;
  impl_->WrongKind(key, e->kind, Kind::Int);
  return defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const Entry* e = impl_->Find(key);
  if (!e) return defaultValue;
  if (e->kind == Kind::Float) return e->floatValue;
  impl_->WrongKind(key, e->kind, Kind::Float);
  return defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const Entry* e = impl_->Find(key);
  if (!e) return std::string(defaultValue);
  if (e->kind == Kind::String) return e->stringValue;
  impl_->WrongKind(key, e->kind, Kind::String);
  return std::string(defaultValue);
}

bool SettingsStore::Lookup(std::string_view key, Entry& entry) const {
  std::lock_guard lock(impl_->mutex);
  const Entry* e = impl_->Find(key);
  if (!e) return false;
  entry = *e;
  return true;
}

bool SettingsStore::SetInt(std::string_view key, int value) { return impl_->Store(key, Kind::Int, value, 0, {}); }

bool SettingsStore::SetFloat(std::string_view key, float value) {
  return impl_->Store(key, Kind::Float, 0, value, {});
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  return impl_->Store(key, Kind::String, 0, 0, value);
}

bool SettingsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->rows.find(key) != impl_->rows.end();
}

bool SettingsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->rows.find(key);
  if (it == impl_->rows.end()) return false;
  impl_->rows.erase(it);
  Op op;
  op.type = Op::Type::Delete;
  op.entry.key = std::string(key);
  impl_->Write(std::move(op));
  return true;
}

bool SettingsStore::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  impl_->rows.clear();
  impl_->reported.clear();
  Op op;
  op.type = Op::Type::DeleteAll;
  op.entry.key = "*";
  return impl_->Write(std::move(op));
}

bool SettingsStore::ReplaceAll(const std::vector<Entry>& entries, int waitMs) {
  std::lock_guard lock(impl_->mutex);
  // A file that cannot be written now (full disk, read-only folder) cannot take it either.
  if (impl_->persistent && !impl_->file) return false;
  if (impl_->file) {
    if (!impl_->pending.empty() || impl_->inFlight) return false;
    std::vector<Op> ops;
    ops.reserve(entries.size() + 1);
    Op clear;
    clear.type = Op::Type::DeleteAll;
    clear.entry.key = "*";
    ops.push_back(std::move(clear));
    for (const Entry& e : entries) ops.push_back({Op::Type::Set, e});
    impl_->file->SetBusyTimeout(waitMs);
    int rc = impl_->file->ApplyAll(ops);
    impl_->file->SetBusyTimeout(kFrameBusyMs);
    if (rc != SQLITE_OK) return false;
    impl_->checkpointer.NoteSets(static_cast<int>(ops.size()));
  }
  impl_->rows.clear();
  impl_->reported.clear();
  for (const Entry& e : entries) {
    Row& r = impl_->rows[e.key];
    r.entry = e;
    r.readable = true;
    r.detail.clear();
  }
  return true;
}

std::vector<SettingsStore::Entry> SettingsStore::All() const {
  std::vector<Entry> out;
  {
    std::lock_guard lock(impl_->mutex);
    for (const auto& [k, r] : impl_->rows)
      if (r.readable) out.push_back(r.entry);
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

std::vector<SettingsStore::UnreadableRow> SettingsStore::Unreadable() const {
  std::vector<UnreadableRow> out;
  {
    std::lock_guard lock(impl_->mutex);
    for (const auto& [k, r] : impl_->rows)
      if (!r.readable) out.push_back({k, r.detail});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return out;
}

size_t SettingsStore::PendingWrites() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pending.size() + (impl_->inFlight ? 1 : 0);
}

bool SettingsStore::FlushPending(int waitMs) {
  std::unique_lock lock(impl_->mutex);
  return impl_->FlushLocked(lock, waitMs);
}

bool SettingsStore::IsPersistent() const { return impl_->persistent; }

std::string SettingsStore::TakeSaveNotice() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->noticeWaiting) return {};
  impl_->noticeWaiting = false;
  return kSaveNotice;
}

bool SettingsStore::SavingHeldBack() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->troubleLogged;
}

void SettingsStore::BeginBatch() {
  std::lock_guard lock(impl_->mutex);
  ++impl_->batchDepth;
}

bool SettingsStore::EndBatch() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->batchDepth == 0) return true;
  if (--impl_->batchDepth > 0) return true;
  std::vector<Op> ops;
  ops.swap(impl_->batch);
  return impl_->WriteAll(std::move(ops));
}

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
      auto r = std::to_chars(buf, buf + sizeof buf, floatValue);
      return std::string(buf, r.ptr);
    }
    case Kind::String: return stringValue;
  }
  return {};
}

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
