#include "app/SettingsTool.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/os/data_dir_lock.h"
#include "platform/store/settings.h"

namespace {
namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintUsage(std::ostream& err) {
  err << "usage: pinfish settings list\n"
         "       pinfish settings get KEY\n"
         "       pinfish settings set KEY int|float|string VALUE\n"
         "       pinfish settings delete KEY\n";
}

// One line per key must stay one line whatever the key or string holds.
std::string Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // The backslash is doubled so that a real tab and the two characters backslash and t remain
      // distinguishable in the output.
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

bool ParseInt(const std::string& text, int& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not accept a leading plus, so one is skipped here.
  if (begin != end && *begin == '+') ++begin;
  // Without the second test "+-5" would be read as -5 once its plus is skipped. A lone "+" or an
  // empty text ends up with nothing to read and is refused too.
  if (begin == end || (*begin == '-' && text[0] == '+')) return false;
  int32_t v = 0;
  auto r = std::from_chars(begin, end, v);
  // The error code catches overflow such as 2147483648, the end pointer catches trailing text such
  // as 12abc. The output is written only on success.
  if (r.ec != std::errc() || r.ptr != end) return false;
  value = v;
  return true;
}

bool ParseFloat(const std::string& text, float& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Signs follow the same rule as in ParseInt. from_chars also reads words such as inf and nan
  // without an error, which is why the result is tested for being finite below.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || (*begin == '-' && text[0] == '+')) return false;
  float v = 0;
  auto r = std::from_chars(begin, end, v);
  // Saved floats are game quantities: no infinities or NaN.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The number of words a command takes, 0 for an unknown command.
size_t WordsOf(const std::string& command) {
  return command == "list"                         ? 1
         : command == "get" || command == "delete" ? 2
         : command == "set"                        ? 4
                                                   : 0;
}

// A value to set, read before the store is touched so a refused value leaves no trace.
struct NewValue {
  pf::SettingsStore::Kind kind = pf::SettingsStore::Kind::String;
  int intValue = 0;
  float floatValue = 0;
};

bool ParseValue(const std::string& type, const std::string& text, NewValue& v, std::ostream& err) {
  if (type == "int") {
    v.kind = pf::SettingsStore::Kind::Int;
    if (ParseInt(text, v.intValue)) return true;
    err << "settings set: '" << text << "' is not a decimal 32-bit integer\n";
    return false;
  }
  if (type == "float") {
    v.kind = pf::SettingsStore::Kind::Float;
    if (ParseFloat(text, v.floatValue)) return true;
    err << "settings set: '" << text << "' is not a finite float\n";
    return false;
  }
  if (type == "string") return true;
  err << "settings set: kind must be int, float or string, not '" << type << "'\n";
  return false;
}

// Readable and unreadable rows together, in key order: a row the store cannot read is shown
// as such, never left out.
int List(pf::SettingsStore& store, std::ostream& out) {
  auto entries = store.All();
  auto bad = store.Unreadable();
  size_t b = 0;
  auto printBad = [&](const pf::SettingsStore::UnreadableRow& r) {
    out << Escape(r.key) << "\tunreadable\t" << Escape(r.detail) << '\n';
  };
  for (const auto& e : entries) {
    while (b < bad.size() && bad[b].key < e.key) printBad(bad[b++]);
    out << Escape(e.key) << '\t' << pf::SettingsStore::KindName(e.kind) << '\t' << Escape(e.ValueText()) << '\n';
  }
  while (b < bad.size()) printBad(bad[b++]);
  return kOk;
}

int Get(pf::SettingsStore& store, const std::string& key, std::ostream& out, std::ostream& err) {
  pf::SettingsStore::Entry e;
  if (store.Lookup(key, e)) {
    out << e.ValueText() << '\n';
    return kOk;
  }
  for (const auto& r : store.Unreadable()) {
    if (r.key == key) {
      err << "settings get: '" << key << "' holds " << r.detail << ", which the game cannot read\n";
      return kFailed;
    }
  }
  err << "settings get: no key '" << key << "'\n";
  return kFailed;
}

int Delete(pf::SettingsStore& store, const std::string& key, std::ostream& err) {
  if (!store.DeleteKey(key)) {
    err << "settings delete: no key '" << key << "'\n";
    return kFailed;
  }
  if (!store.FlushPending(2000)) {
    err << "settings delete: the store refused the write\n";
    return kFailed;
  }
  return kOk;
}

int Set(pf::SettingsStore& store, const std::string& key, const NewValue& v, const std::string& text,
        std::ostream& err) {
  bool stored = v.kind == pf::SettingsStore::Kind::Int     ? store.SetInt(key, v.intValue)
                : v.kind == pf::SettingsStore::Kind::Float ? store.SetFloat(key, v.floatValue)
                                                           : store.SetString(key, text);
  // Locked by a running game: wait a little for it, but never claim a write that did not happen.
  if (!stored) stored = store.FlushPending(2000);
  if (!stored) {
    err << "settings set: the store refused the write\n";
    return kFailed;
  }
  return kOk;
}

}  // namespace

namespace {
constexpr int kWaitForGameMs = 2000;
}  // namespace

int RunSettingsTool(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    PrintUsage(err);
    return kUsage;
  }
  const std::string& command = args[0];
  const size_t wanted = WordsOf(command);
  if (wanted == 0) {
    err << "settings: unknown command '" << command << "'\n";
    PrintUsage(err);
    return kUsage;
  }
  if (args.size() != wanted) {
    err << "settings " << command << ": wrong number of arguments\n";
    PrintUsage(err);
    return kUsage;
  }
  if (wanted >= 2 && args[1].empty()) {
    err << "settings " << command << ": the key must not be empty\n";
    return kUsage;
  }
  NewValue value;
  if (command == "set" && !ParseValue(args[2], args[3], value, err)) return kUsage;

  const fs::path file = fs::path(dataDir) / pf::SettingsStore::kFileName;
  std::error_code ec;
  // Reading commands never create a save where there was none.
  if (command != "set" && !fs::exists(file, ec)) {
    if (command == "list") return kOk;
    err << "settings " << command << ": no key '" << args[1] << "'\n";
    return kFailed;
  }
  if (command == "set") {
    fs::create_directories(dataDir, ec);
    if (ec) {
      err << "settings: cannot create " << dataDir << ": " << ec.message() << "\n";
      return kFailed;
    }
  }
  // A running game keeps the save in memory and would write its own values over a change made
  // now: changes wait briefly for the game to quit, then say why they cannot be made.
  pf::DataDirLock lock;
  if (command == "set" || command == "delete") {
    std::string why;
    if (!lock.Acquire(dataDir, kWaitForGameMs, why) && lock.HeldByOther()) {
      err << "settings " << command << ": " << why << "; quit the game first, it would overwrite the change\n";
      return kFailed;
    }
  }
  std::unique_ptr<pf::SettingsStore> store = pf::SettingsStore::OpenFile(file.string());
  if (!store) {
    err << "settings: cannot open " << file.string() << "\n";
    return kFailed;
  }
  if (command == "list") return List(*store, out);
  if (command == "get") return Get(*store, args[1], out, err);
  if (command == "delete") return Delete(*store, args[1], err);
  return Set(*store, args[1], value, args[3], err);
}
