/*
 * Converts a list of settings entries to JSON save text and back, without touching the store
 * itself. Write puts out a format name, a version and one object per entry, with strings that are
 * not UTF-8 carried as Base64. Read checks size and nesting before it parses, then the header,
 * then each entry in turn. The first problem empties the output and sets a reason, so a caller
 * gets the complete list or nothing.
 */
#include "platform/store/save_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/time/clock.h"

namespace pf {

namespace {

using Json = nlohmann::json;

// Write depends on this check because the JSON library's dump() throws on text that is not UTF-8.
bool ValidUtf8(const std::string& s) {
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the length and the top bits, and each following byte adds six. For C3
    // A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return false;
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Deeper than an entry is not a save; a pre-count keeps a hostile nest from the parser.
bool NestsTooDeep(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    // Brackets inside strings do not count, and an escaped quote does not end the string.
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      // A stray closer can take depth below zero, but the parser fails at that same closer and
      // never reaches what follows.
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string SaveDocument::Write(const std::vector<SettingsStore::Entry>& entries) {
  // ordered_json keeps insertion order, so format and version lead the file; plain json would sort
  // the names.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& e : entries) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["key"] = e.key;
    j["kind"] = SettingsStore::KindName(e.kind);
    switch (e.kind) {
      case SettingsStore::Kind::Int: j["value"] = e.intValue; break;
      // Every finite float is exact as a double, so Read's cast back gives the same value.
      case SettingsStore::Kind::Float: j["value"] = static_cast<double>(e.floatValue); break;
      case SettingsStore::Kind::String:
        if (ValidUtf8(e.stringValue)) j["value"] = e.stringValue;
        else j["base64"] = Base64Encode(reinterpret_cast<const uint8_t*>(e.stringValue.data()), e.stringValue.size());
        break;
    }
    list.push_back(std::move(j));
  }
  doc["entries"] = std::move(list);
  return doc.dump(2) + "\n";
}

// entries is emptied at the start and again on failure, so old contents never survive the call.
// err is written only on failure.
bool SaveDocument::Read(const std::string& text, std::vector<SettingsStore::Entry>& entries, std::string& err) {
  entries.clear();
  auto fail = [&](const std::string& why) {
    entries.clear();
    err = why;
    return false;
  };
  if (text.size() > kMaxBytes) return fail("the file is larger than any save (" + std::to_string(text.size()) + " bytes)");
  // A save uses exactly three levels: the document object, the entries array and an entry object.
  if (NestsTooDeep(text, 3)) return fail("not a pinfish save (nested deeper than a save is)");
  // With exceptions turned off, bad input gives a discarded value to test instead of a throw.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return fail("not a pinfish save: not complete JSON (truncated or damaged)");
  // contains comes before the lookup because doc is not const, and [] on a missing name would
  // insert a null member.
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
    return fail("not a pinfish save (no \"format\": \"pinfish-save\")");
  if (!doc.contains("version") || !doc["version"].is_number_integer()) return fail("the save has no version");
  if (doc["version"] != kVersion)
    return fail("the save is of version " + doc["version"].dump() + "; this game reads version " + std::to_string(kVersion));
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "version" && it.key() != "entries")
      return fail("the save holds an unknown part \"" + it.key() + "\"");
  if (!doc.contains("entries") || !doc["entries"].is_array()) return fail("the save has no list of entries");
  const Json& list = doc["entries"];
  if (list.size() > kMaxEntries) return fail("the save has more entries than any save (" + std::to_string(list.size()) + ")");
  // The store holds one value per key, so a repeated key would let the later entry silently
  // replace the earlier one.
  std::set<std::string> seen;
  size_t index = 0;
  for (const Json& j : list) {
    // Entries are numbered from 0 in the messages.
    const std::string at = "entry " + std::to_string(index++);
    if (!j.is_object()) return fail(at + " is not an object");
    if (!j.contains("key") || !j["key"].is_string()) return fail(at + " has no key");
    SettingsStore::Entry e;
    e.key = j["key"].get<std::string>();
    if (e.key.empty() || e.key.size() > kMaxKeyBytes) return fail(at + " has an empty or overlong key");
    if (!seen.insert(e.key).second) return fail(at + " repeats the key \"" + e.key + "\"");
    if (!j.contains("kind") || !j["kind"].is_string()) return fail(at + " (\"" + e.key + "\") has no kind");
    const std::string kind = j["kind"].get<std::string>();
    // base64 is accepted only for strings. If such an entry has value as well, the loop below
    // refuses value as an unknown field, so there is never a choice between two contents.
    const char* valueField = kind == "string" && j.contains("base64") ? "base64" : "value";
    for (auto f = j.begin(); f != j.end(); ++f)
      if (f.key() != "key" && f.key() != "kind" && f.key() != valueField)
        return fail(at + " (\"" + e.key + "\") holds an unknown field \"" + f.key() + "\"");
    if (!j.contains(valueField)) return fail(at + " (\"" + e.key + "\") has no value");
    const Json& v = j[valueField];
    if (kind == "int") {
      if (!v.is_number_integer()) return fail(at + " (\"" + e.key + "\") is an int without a whole number");
      // An unsigned number above INT64_MAX would wrap when read as signed: 18446744073709551615
      // would become -1 and pass the range test. Capped at INT64_MAX, it fails that test.
      const int64_t i = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                            ? INT64_MAX
                            : v.get<int64_t>();
      if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        return fail(at + " (\"" + e.key + "\") is an int beyond 32 bits");
      e.kind = SettingsStore::Kind::Int;
      e.intValue = static_cast<int32_t>(i);
    } else if (kind == "float") {
      // Whole numbers are accepted too, so 3 is read as 3.0f.
      if (!v.is_number()) return fail(at + " (\"" + e.key + "\") is a float without a number");
      const double d = v.get<double>();
      // Tested before the cast, since converting a double beyond float's range is undefined.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return fail(at + " (\"" + e.key + "\") is a float out of range");
      e.kind = SettingsStore::Kind::Float;
      e.floatValue = static_cast<float>(d);
    } else if (kind == "string") {
      if (!v.is_string()) return fail(at + " (\"" + e.key + "\") is a string without a text");
      std::string s = v.get<std::string>();
      if (valueField[0] == 'b') {
        std::vector<uint8_t> bytes;
        if (!Base64Decode(s, bytes)) return fail(at + " (\"" + e.key + "\") has bad Base64");
        s.assign(bytes.begin(), bytes.end());
      }
      // Measured after decoding, so the limit applies to the string's own bytes and not to the
      // longer Base64 text.
      if (s.size() > kMaxStringBytes) return fail(at + " (\"" + e.key + "\") holds an overlong string");
      e.kind = SettingsStore::Kind::String;
      e.stringValue = std::move(s);
    } else {
      return fail(at + " (\"" + e.key + "\") has the unknown kind \"" + kind + "\"");
    }
    entries.push_back(std::move(e));
  }
  // Gives the same result whatever order the file lists its entries in; keys are unique by now, so
  // no ties arise.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return true;
}

}  // namespace pf
