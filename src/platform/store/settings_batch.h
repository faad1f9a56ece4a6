#pragma once
// One transaction for the changes made while it lives: a payout and its claim state are
// written together or not at all.
#include "platform/store/settings.h"

namespace pf {

class SettingsBatch {
 public:
  explicit SettingsBatch(SettingsStore& store = Settings());
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  SettingsStore& store_;
};

}  // namespace pf
