/*
 * Moves a whole save between the settings store and a JSON document. Export writes the store's
 * readable entries to a file; import parses a file into entries, takes the data directory's lock,
 * opens the store, backs it up and then replaces its content. The replacement comes last, so each
 * earlier failure returns with the stored entries untouched. Both directions write through
 * WriteFileAtomically, which the replay export uses too.
 */
#include "app/SaveTool.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/core/safe_file.h"
#include "platform/os/data_dir_lock.h"
#include "platform/store/save_document.h"
#include "platform/store/settings.h"

namespace fs = std::filesystem;

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& err) {
  std::error_code ec;
  fs::path target(path);
  fs::path tmp = target;
  // The temporary file sits beside its target because a rename cannot move a file from one file
  // system to another.
  tmp += ".tmp";
  {
    // Never through a link or into someone else's file: the backup goes into the data directory.
    int fd = pf::SafeFile::CreateFresh(tmp.string());
    const bool ok = fd >= 0 && pf::SafeFile::WriteAll(fd, text);
    if (fd >= 0) close(fd);
    if (!ok) {
      err = "cannot write " + tmp.string();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    err = "cannot write " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

namespace {

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

void Usage(std::ostream& err) { err << "usage: pinfish save export FILE | import FILE [--data-dir DIR]\n"; }

// At most `limit` + 1 bytes: enough to tell an oversized file without reading all of it.
bool ReadLimited(const std::string& path, size_t limit, std::string& text, std::string& err) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    err = "cannot read " + path;
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    err = "cannot read " + path;
    return false;
  }
  // With a limit of 10 this asks for 11 bytes: getting all 11 shows the file is too big, while a
  // 4-byte file shrinks the text to 4. A short read sets the stream's fail state, so gcount
  // decides the length.
  text.resize(limit + 1);
  f.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(f.gcount()));
  return true;
}

// The stamp is UTC and counts whole seconds. If save-backup-STAMP.json exists, the next name tried
// is save-backup-STAMP-1.json, since writing to a taken name would replace the older backup.
std::string BackupPath(const std::string& dataDir) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::error_code ec;
  for (int i = 0;; ++i) {
    std::string name = std::string("save-backup-") + stamp + (i ? "-" + std::to_string(i) : "") + ".json";
    fs::path p = fs::path(dataDir) / name;
    if (!fs::exists(p, ec)) return p.string();
  }
}

}  // namespace

int RunSaveTool(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                std::ostream& err) {
  if (args.size() != 2 || (args[0] != "export" && args[0] != "import") || args[1].empty()) {
    Usage(err);
    return kUsage;
  }
  const std::string& file = args[1];
  const fs::path db = fs::path(dataDir) / pf::SettingsStore::kFileName;
  std::error_code ec;

  if (args[0] == "export") {
    std::vector<pf::SettingsStore::Entry> entries;
    size_t unreadable = 0;
    if (fs::exists(db, ec)) {  // no save yet: an empty one, and none is created
      auto store = pf::SettingsStore::OpenFile(db.string());
      if (!store) {
        err << "save export: cannot open " << db.string() << "\n";
        return kFailed;
      }
      entries = store->All();
      unreadable = store->Unreadable().size();
    }
    std::string why;
    if (!WriteFileAtomically(file, pf::SaveDocument::Write(entries), why)) {
      err << "save export: " << why << "\n";
      return kFailed;
    }
    out << "exported " << entries.size() << " keys to " << file << "\n";
    // Keys left out are a warning on err; the export still counts as done and returns 0.
    if (unreadable > 0) err << "save export: " << unreadable << " key(s) the game cannot read were left out\n";
    return kOk;
  }

  // Import: the whole file is read and checked before the save is opened.
  std::string text, why;
  std::vector<pf::SettingsStore::Entry> entries;
  // Read runs only if the file could be read, and either failure leaves its reason in why. A
  // refused file returns before the data directory is created.
  if (!ReadLimited(file, pf::SaveDocument::kMaxBytes, text, why) || !pf::SaveDocument::Read(text, entries, why)) {
    err << "save import: " << file << " refused: " << why << "; the save is unchanged\n";
    return kFailed;
  }
  fs::create_directories(dataDir, ec);
  // A running game holds the save in memory and would write over what is imported.
  pf::DataDirLock lock;
  // Waits up to 2000 ms for another holder to let go. The lock is declared before the store, so it
  // outlives it and spans both the backup and the replacement.
  if (!lock.Acquire(dataDir, 2000, why) && lock.HeldByOther()) {
    err << "save import: " << why << "; quit the game first; the save is unchanged\n";
    return kFailed;
  }
  auto store = pf::SettingsStore::OpenFile(db.string());
  if (!store) {
    err << "save import: cannot open " << db.string() << "; the save is unchanged\n";
    return kFailed;
  }
  const std::string backup = BackupPath(dataDir);
  if (!WriteFileAtomically(backup, pf::SaveDocument::Write(store->All()), why)) {
    err << "save import: no backup of the old save (" << why << "); the save is unchanged\n";
    return kFailed;
  }
  if (!store->ReplaceAll(entries, 2000)) {
    // The save still holds its old entries here, so the backup just made would only duplicate
    // them.
    fs::remove(backup, ec);
    err << "save import: the save file refused the change (is the game running?); the save is unchanged\n";
    return kFailed;
  }
  out << "imported " << entries.size() << " keys from " << file << "; the old save is in " << backup << "\n";
  return kOk;
}
