#include "platform/store/settings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/log.h"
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
constexpr int kBackgroundBusyMs = 1000;
constexpr int kOpenBusyMs = 2000;

}  // namespace

struct SettingsStore::Impl {
  std::string path = ":memory:";
  mutable std::mutex mutex;
  std::unordered_map<std::string, Row, KeyHash, KeyEq> rows;
  mutable std::unordered_set<std::string, KeyHash, KeyEq> reported;  // keys already logged as unreadable

  // The file side; null for an in-memory store.
  std::unique_ptr<Connection> file;
  // Writes the file has not taken yet, oldest first. While any are pending (or being written by
  // the background thread) new writes queue behind them, so the file sees them in order.
  std::vector<Op> pending;
  bool inFlight = false;
  bool busyLogged = false;
  std::condition_variable wake;
  bool stop = false;
  std::thread background;  // writes what the file refused on the frame
  SettingsCheckpointer checkpointer;

  ~Impl() { Shutdown(); }

  void Shutdown() {
    if (background.joinable()) {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      wake.notify_all();
      background.join();
    }
    if (file && !pending.empty()) {
      std::unique_lock lock(mutex);
      FlushLocked(lock, kOpenBusyMs);
      if (!pending.empty()) {
        std::string keys;
        for (const Op& op : pending) keys += (keys.empty() ? "" : ", ") + op.entry.key;
        LogError("settings: " + std::to_string(pending.size()) + " writes could not be saved before closing (" +
                 keys + "): " + file->Error());
      }
    }
    checkpointer.Stop();
    file.reset();
  }

  void StartBackground() {
    background = std::thread([this] { BackgroundLoop(); });
    checkpointer.Start(path);
  }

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
          if (!openLogged) LogError("settings: background writer cannot open " + path + " yet: " + message);
          openLogged = true;
          wake.wait_for(lock, kRetryDelay, [&] { return stop; });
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
          if (pending.empty() && busyLogged) {
            LogInfo("settings: the store took the writes kept in memory");
            busyLogged = false;
          }
        } else {
          // Put them back in front of anything queued meanwhile, and try again shortly.
          ops.insert(ops.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
          pending.swap(ops);
          wake.notify_all();
          wake.wait_for(lock, kRetryDelay, [&] { return stop; });
          continue;
        }
        wake.notify_all();
      }
    }
  }

  // Writes `op` now, or queues it behind earlier writes. Caller holds the lock.
  bool Write(Op op) {
    if (!file) return true;
    if (!pending.empty() || inFlight) {
      pending.push_back(std::move(op));
      wake.notify_all();
      return false;
    }
    int rc = file->Apply(op);
    if (rc == SQLITE_OK) {
      checkpointer.NoteSets(1);
      return true;
    }
    if (!busyLogged) {
      LogError("settings: the store refused a write ('" + op.entry.key + "': " + file->Error() +
               "); keeping changes in memory and retrying");
      busyLogged = true;
    }
    pending.push_back(std::move(op));
    wake.notify_all();
    return false;
  }

  bool FlushLocked(std::unique_lock<std::mutex>& lock, int waitMs) {
    if (!file) return true;
    wake.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !inFlight; });
    if (inFlight) return false;
    if (pending.empty()) return true;
    file->SetBusyTimeout(waitMs);
    int rc = file->ApplyAll(pending);
    file->SetBusyTimeout(kFrameBusyMs);
    if (rc != SQLITE_OK) return false;
    checkpointer.NoteSets(static_cast<int>(pending.size()));
    pending.clear();
    if (busyLogged) {
      LogInfo("settings: the store took the writes kept in memory");
      busyLogged = false;
    }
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

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& dbPath) {
  std::error_code ec;
  std::optional<Salvage> salvaged;
  std::string movedTo;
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
      LogError("settings: cannot open " + dbPath + ": " + check.message);
      return nullptr;
    } else if (WalIsGarbage(dbPath)) {
      std::string walMoved;
      std::error_code wec;
      std::string target = dbPath + "-wal.ignored";
      fs::rename(dbPath + "-wal", target, wec);
      LogError("settings: " + dbPath + "-wal is not a write-ahead log; ignored it" +
               (wec ? " (cannot move it aside: " + wec.message() + ")" : " and moved it to " + target));
    }
  }

  auto impl = std::make_unique<Impl>();
  impl->path = dbPath;
  impl->file = std::make_unique<Connection>();
  std::string message;
  int rc = impl->file->Open(dbPath, kOpenBusyMs, message);
  if (rc != SQLITE_OK) {
    // Damage found only now (e.g. a table of another shape): set aside and start again once.
    if (IsDamage(rc) && !salvaged) {
      impl.reset();
      LogError("settings: " + dbPath + " is damaged (" + message + ")");
      if (!MoveAside(dbPath, "corrupt", movedTo)) return nullptr;
      salvaged = ReadWhatCanBeRead(movedTo);
      impl = std::make_unique<Impl>();
      impl->path = dbPath;
      impl->file = std::make_unique<Connection>();
      rc = impl->file->Open(dbPath, kOpenBusyMs, message);
    }
    if (rc != SQLITE_OK) {
      LogError("settings: cannot open " + dbPath + ": " + message);
      return nullptr;
    }
  }
  if (salvaged) {
    size_t saved = salvaged->rows.size();
    if (!CopyIntoFresh(*impl->file, *salvaged)) {
      LogError("settings: could not copy the readable rows into the fresh store: " + impl->file->Error());
      saved = 0;
    }
    std::string lost = salvaged->rowsInPages < 0
                           ? "how many were lost cannot be told"
                           : "about " +
                                 std::to_string(std::max<long long>(0, salvaged->rowsInPages - static_cast<long long>(saved))) +
                                 " lost";
    LogError("settings: moved the damaged file to " + movedTo + "; saved " + std::to_string(saved) +
             " keys into a fresh store, " + lost);
  }
  std::vector<Row> loaded;
  rc = impl->file->LoadAll(loaded);
  if (rc != SQLITE_OK) {
    LogError("settings: cannot read " + dbPath + ": " + impl->file->Error());
    return nullptr;
  }
  for (Row& r : loaded) {
    std::string key = r.entry.key;
    impl->rows.emplace(std::move(key), std::move(r));
  }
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

bool SettingsStore::IsPersistent() const { return impl_->file != nullptr; }
const std::string& SettingsStore::FilePath() const { return impl_->path; }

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
