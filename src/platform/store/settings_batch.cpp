/*
 * Pairs BeginBatch with EndBatch through object lifetime, so early returns also end the batch.
 */
#include "platform/store/settings_batch.h"

namespace pf {

SettingsBatch::SettingsBatch(SettingsStore& store) : store_(store) { store_.BeginBatch(); }

SettingsBatch::~SettingsBatch() { store_.EndBatch(); }

}  // namespace pf
