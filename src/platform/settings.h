#pragma once
// Persistent settings: 32-bit ints, floats and strings by key, kept in one SQLite file (WAL).
//
// Every Set* is one autocommit statement with synchronous=FULL, so a value is on disk when the
// call returns; nothing needs saving at exit. A key holds one kind at a time: setting another kind
// replaces it, and reading it as a kind it does not hold gives the caller's default.
//
// Main thread use is the design; calls are still serialised so a stray worker cannot corrupt the
// cached statements.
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

  static constexpr const char* kFileName = "settings.db";

  // Opens (creating dir and file) <dataDir>/settings.db as the store Settings() returns.
  // A file SQLite cannot read as a database is moved aside to settings.db.corrupt-YYYYMMDD-HHMMSS
  // and a fresh store is made. Returns false when no file store could be opened; Settings()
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
  // The stored entry (kind and value), or false when the key is missing.
  bool Lookup(std::string_view key, Entry& entry) const;

  // False only when the database refused the write (logged).
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  // True when a key was removed.
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Every entry, ordered by key.
  std::vector<Entry> All() const;

  bool IsPersistent() const;
  // The database file, or ":memory:".
  const std::string& FilePath() const;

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
