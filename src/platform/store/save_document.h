#pragma once
// The whole save as one readable JSON document, and back: what a player takes to another
// device. Every entry keeps its kind and exact value (floats as the double they are, strings
// that are not UTF-8 as Base64), so writing and reading again gives the same save.
//
//   {"format": "pinfish-save", "version": 1,
//    "entries": [{"key": "challangesDone", "kind": "int", "value": 4}, ...]}
//
// Reading checks the whole document before it hands anything back: a truncated, oversized,
// foreign, wrong-typed or hostile file gives false and a one-line reason, never part of a save.
#include <string>
#include <vector>

#include "platform/store/settings.h"

namespace pf {

class SaveDocument {
 public:
  static constexpr const char* kFormat = "pinfish-save";
  static constexpr int kVersion = 1;
  // Bounds a real save stays far inside.
  static constexpr size_t kMaxBytes = 16u << 20;
  static constexpr size_t kMaxEntries = 100000;
  static constexpr size_t kMaxKeyBytes = 4096;
  static constexpr size_t kMaxStringBytes = 1u << 20;

  static std::string Write(const std::vector<SettingsStore::Entry>& entries);
  // `entries` come back ordered by key; on false it is empty.
  static bool Read(const std::string& text, std::vector<SettingsStore::Entry>& entries, std::string& err);
};

}  // namespace pf
