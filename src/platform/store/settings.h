#pragma once
// platform/store: the settings store on SQLite, its file checks and its checkpoints.
//
// Persistent settings: 32-bit ints, floats and strings by key, kept in one SQLite file (WAL).
//
// Reads come from memory: every row is loaded when the store opens and each set updates the
// copy first, so a get costs a hash lookup, not a query.
//
// Durability: WAL with synchronous=NORMAL. A set is one autocommit statement whose frame is
// handed to the OS before the call returns, so a returned set survives kill -9 of the game; after
// a power cut the file stays consistent (WAL frames are checksummed) and at worst the last sets
// before the cut are missing. synchronous=FULL would add an fsync to every set on the frame
// thread (docs/settings.md) to protect only those last sets against power loss, which a game save
// does not need. Checkpoints (which do sync) run on a thread of their own at
// the scheduler's idle priority, never on the frame and never taking the core from it.
//
// A store another process holds locked does not freeze the frame: the frame connection waits at
// most kFrameBusyMs, then the write is kept in memory (reads already see it) and a background
// thread retries it in order until the file takes it; nothing is dropped, and one log line says so.
//
// A key holds one kind at a time: setting another kind replaces it. Reading a key as a kind it
// does not hold, or a hand-edited row this store cannot read, gives the caller's default and one
// log line naming the key.
//
// Opening repairs what a crash can leave (a hot rollback journal, a WAL needing recovery) before
// deciding the file is damaged. Only a definite sign of damage (SQLite's "corrupt" or "not a
// database") moves the file aside, copying every row that can still be read into a fresh store;
// a store set aside earlier comes back at the next start when the store in use is emptier. Any
// other failure (full disk, read-only folder, permissions, locks) leaves the file in place: its
// rows are read from its pages, the run's changes wait in memory and a background thread keeps
// trying to write them.
//
// Main thread use is the design; calls are still serialised so a stray worker cannot corrupt it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class SettingsStore {
 public:
  enum class Kind { Int = 1, Float = 2, String = 3 };

  struct Entry {
    std::string key;
    Kind kind = Kind::Int;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    // The value as text: decimal int, shortest round-trip float, or the string itself.
    std::string ValueText() const;
  };

  // A stored row this store cannot read (hand-edited): its key and what it holds, as text.
  struct UnreadableRow {
    std::string key;
    std::string detail;
  };

  static constexpr const char* kFileName = "settings.db";
  // How long a set on the frame waits for a lock another process holds.
  static constexpr int kFrameBusyMs = 5;

  // Opens (creating dir and file) <dataDir>/settings.db as the store Settings() returns.
  // A damaged file is moved aside to settings.db.corrupt-YYYYMMDD-HHMMSS and its readable rows
  // are copied into a fresh store. Returns false when no file store could be opened; Settings()
  // then keeps working in memory so the game still runs.
  static bool Open(const std::string& dataDir);
  // Closes the global store; the next Settings() gets a fresh, empty in-memory store.
  static void Close();
  // True while Settings() is backed by a file.
  static bool IsOpen();

  // A store of its own, not the global one (the settings tool, tests). Null when unusable.
  static std::unique_ptr<SettingsStore> OpenFile(const std::string& dbPath);
  static std::unique_ptr<SettingsStore> CreateInMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // The stored entry (kind and value), or false when the key is missing or unreadable.
  bool Lookup(std::string_view key, Entry& entry) const;

  // True when the value is on disk (or the store is in memory). False when the file refused it
  // for now: the value is still kept (reads see it) and written as soon as the file takes it.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  // True for readable and unreadable rows alike.
  bool HasKey(std::string_view key) const;
  // True when a key was removed.
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Every readable entry, ordered by key.
  std::vector<Entry> All() const;
  // Replaces every row with `entries` (unique keys) in one transaction: all of them, or none
  // and false when the file refuses (a running game holds it for more than `waitMs`, a full
  // disk). Writes still kept in memory count as a refusal: nothing is overtaken.
  bool ReplaceAll(const std::vector<Entry>& entries, int waitMs);
  // Rows present but not readable, ordered by key.
  std::vector<UnreadableRow> Unreadable() const;

  // Writes kept in memory because the file refused them, not yet on disk.
  size_t PendingWrites() const;
  // Tries to write what is pending now, waiting up to `waitMs` for a lock; true when nothing is
  // left pending.
  bool FlushPending(int waitMs);

  // Changes between BeginBatch and EndBatch reach the file in one transaction, all or none, so a
  // payout and its claim state cannot be split by a kill. Reads see them at once; batches nest
  // (the outermost end writes). EndBatch returns what a set returns. SettingsBatch does both.
  void BeginBatch();
  bool EndBatch();

  // The file cannot take changes right now for a reason other than a lock (full disk, read-only
  // folder, permissions): kSaveNotice once per spell of such trouble, for the player; else empty.
  std::string TakeSaveNotice();
  static constexpr const char* kSaveNotice = "Progress cannot be saved right now";
  // True while that trouble lasts (changes wait in memory).
  bool SavingHeldBack() const;

  // True for a store backed by a file, also while the file refuses changes.
  bool IsPersistent() const;

  static const char* KindName(Kind kind);  // "int", "float", "string"

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The open store, or an in-memory one when none is open. Do not keep the reference across
// SettingsStore::Open/Close.
SettingsStore& Settings();

// Where saves live: the override when given, else $PINFISH_DATA_DIR, else $XDG_DATA_HOME/pinfish,
// else ~/.local/share/pinfish.
std::string ResolveDataDir(const std::string& cliOverride);

}  // namespace pf
