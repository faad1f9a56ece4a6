/*
 * Keeps bool and int arrays in the settings as Base64 text of a small byte record, and single
 * bools as the integers 1 and 0. The setters write a type byte first; the getters decode through
 * LoadRecord, check length and type, and log and return an empty array when either is wrong. A
 * default array is used only when the key is absent, not when its record is bad.
 */
#include "game/ArrayPrefs.h"

#include <cstdint>

#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"

namespace {

// Lowest byte first on every machine, so 258 is written as 2, 1, 0, 0. ReadInt32 must keep the
// same order.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
}

// Does no bounds check: the caller makes sure that four bytes from at exist.
int32_t ReadInt32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u |= uint32_t{in[at + b]} << (8 * b);
  return static_cast<int32_t>(u);
}

void ReportCorrupt(const std::string& key) { pf::LogError("Corrupt preference file for " + key); }

// The decoded record, or false when the key is missing or its text is not Base64 (reported).
bool LoadRecord(const std::string& key, std::vector<uint8_t>& record) {
  pf::SettingsStore::Entry entry;
  if (!pf::Settings().Lookup(key, entry)) return false;
  // A key of another kind reads as no record at all, which the length checks then report.
  if (entry.kind != pf::SettingsStore::Kind::String) {
    record.clear();
    return true;
  }
  if (!pf::Base64Decode(entry.stringValue, record)) {
    ReportCorrupt(key);
    return false;
  }
  return true;
}

// A negative size gives an empty array; converted to an unsigned size it would ask for a huge one.
std::vector<bool> Fill(bool value, int size) { return std::vector<bool>(size > 0 ? size : 0, value); }
std::vector<int> Fill(int value, int size) { return std::vector<int>(size > 0 ? size : 0, value); }

}  // namespace

bool ArrayPrefs::SetBoolArray(const std::string& key, const std::vector<bool>& flags) {
  std::vector<uint8_t> record;
  // Five bytes of header (type and count), then one bit per flag rounded up to whole bytes: 10
  // flags need 2 bytes, 7 in all.
  record.reserve(5 + (flags.size() + 7) / 8);
  record.push_back(static_cast<uint8_t>(ArrayType::Bool));
  PutInt32(record, static_cast<int32_t>(flags.size()));
  record.resize(5 + (flags.size() + 7) / 8, 0);
  for (size_t i = 0; i < flags.size(); ++i) {
    // Flag 9 lands in record[6], bit 1.
    if (flags[i]) record[5 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
  return pf::Settings().SetString(key, pf::Base64Encode(record));
}

std::vector<bool> ArrayPrefs::GetBoolArray(const std::string& key) {
  std::vector<uint8_t> record;
  if (!LoadRecord(key, record)) return {};
  if (record.size() < 5) {
    ReportCorrupt(key);
    return {};
  }
  if (record[0] != static_cast<uint8_t>(ArrayType::Bool)) {
    pf::LogError(key + " is not a boolean array");
    return {};
  }
  int32_t n = ReadInt32(record, 1);
  // A negative or absurd count cannot come from a writer; don't let it size an allocation.
  if (n < 0 || n > kMaxBoolArrayCount) {
    ReportCorrupt(key);
    return {};
  }
  std::vector<bool> flags(static_cast<size_t>(n), false);
  // The count may promise more flags than the record holds. With a count of 10 and one packed
  // byte, flags 8 and 9 stay false.
  const size_t packed = (record.size() - 5) * 8;
  for (size_t i = 0; i < flags.size() && i < packed; ++i) {
    flags[i] = (record[5 + i / 8] >> (i % 8)) & 1;
  }
  return flags;
}

std::vector<bool> ArrayPrefs::GetBoolArray(const std::string& key, bool defaultValue, int defaultSize) {
  if (!pf::Settings().HasKey(key)) return Fill(defaultValue, defaultSize);
  return GetBoolArray(key);
}

bool ArrayPrefs::SetIntArray(const std::string& key, const std::vector<int>& values) {
  std::vector<uint8_t> record;
  record.reserve(1 + 4 * values.size());
  record.push_back(static_cast<uint8_t>(ArrayType::Int32));
  for (int v : values) PutInt32(record, v);
  return pf::Settings().SetString(key, pf::Base64Encode(record));
}

std::vector<int> ArrayPrefs::GetIntArray(const std::string& key) {
  std::vector<uint8_t> record;
  if (!LoadRecord(key, record)) return {};
  // An int record stores no count; its length gives it. Three values make 13 bytes, and (13 - 1) /
  // 4 is 3; a lone type byte is a valid empty array.
  if (record.empty() || (record.size() - 1) % 4 != 0) {
    ReportCorrupt(key);
    return {};
  }
  if (record[0] != static_cast<uint8_t>(ArrayType::Int32)) {
    pf::LogError(key + " is not a Int32 array");
    return {};
  }
  std::vector<int> values((record.size() - 1) / 4);
  for (size_t i = 0; i < values.size(); ++i) values[i] = ReadInt32(record, 1 + 4 * i);
  return values;
}

std::vector<int> ArrayPrefs::GetIntArray(const std::string& key, int defaultValue, int defaultSize) {
  if (!pf::Settings().HasKey(key)) return Fill(defaultValue, defaultSize);
  return GetIntArray(key);
}

bool ArrayPrefs::SetBool(const std::string& key, bool value) {
  return pf::Settings().SetInt(key, value ? 1 : 0);
}

bool ArrayPrefs::GetBool(const std::string& key) { return pf::Settings().GetInt(key, 0) == 1; }

bool ArrayPrefs::GetBool(const std::string& key, bool defaultValue) {
  // The default stands in only for a missing key: a stored number other than 1 reads as false even
  // when the default is true.
  return pf::Settings().GetInt(key, defaultValue ? 1 : 0) == 1;
}
