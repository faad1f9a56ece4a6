/*
 * Saves the game state at a level's load and puts it back for a replay, then returns the player to
 * the save held when the rewind began. CaptureLoad must come before RestoreLoad, which first sets
 * the current save aside through CaptureNow; RestoreSaveOfNow later consumes that held copy. Both
 * restores go through Apply, which makes the settings store match a list of entries.
 */
#include "app/LevelRewind.h"

#include <cstring>
#include <unordered_map>

#include "services/StoreManager.h"
#include "economy/UpgradeHandler.h"
#include "platform/core/run_state.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

using namespace pf;

void LevelRewind::CaptureLoad() {
  // A closure that writes the statics back when called; HasLoad tests whether it is set.
  statics_ = CaptureRunState();
  random_ = GameRandom();
  input_ = Input();
  focus_ = KeyFocus::Get();
  FrameTime& t = Time();
  time_ = t.time;
  fixedTime_ = t.fixedTime;
  unscaledTime_ = t.unscaledTime;
  timeScale_ = t.timeScale;
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b) layers_[a][b] = Physics2D::GetIgnoreLayerCollision(a, b);
  save_ = Settings().All();
}

bool LevelRewind::IsMomentKey(const std::string& key) {
  // At least one digit must follow, and nothing else: "help1" matches, "help" and "help1a" do not.
  return key.size() > 4 && key.compare(0, 4, "help") == 0 &&
         key.find_first_not_of("0123456789", 4) == std::string::npos;
}

void LevelRewind::Forget() {
  statics_ = nullptr;
  save_.clear();
}

void LevelRewind::CaptureNow() {
  saveOfNow_ = Settings().All();
  haveNow_ = true;
  // The init captures copy the values now; the closure writes those copies back later.
  economyOfNow_ = [coins = StoreManager::totalCoins, unlocked = UpgradeHandler::unlocked,
                   counts = UpgradeHandler::WatchToUnlockCountPrefStatus, pick = UpgradeHandler::selectUpgrade] {
    StoreManager::totalCoins = coins;
    UpgradeHandler::unlocked = unlocked;
    UpgradeHandler::WatchToUnlockCountPrefStatus = counts;
    UpgradeHandler::selectUpgrade = pick;
  };
}

void LevelRewind::RestoreLoad(bool keepHeldNow) {
  // Must run before anything is restored, or it would record the old load as the present. A copy
  // already held is kept only when the caller asks.
  if (!(keepHeldNow && haveNow_)) CaptureNow();
  if (statics_) statics_();
  GameRandom() = random_;
  FrameTime& t = Time();
  t.time = time_;
  t.fixedTime = fixedTime_;
  t.unscaledTime = unscaledTime_;
  t.timeScale = timeScale_;
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b)
      if (Physics2D::GetIgnoreLayerCollision(a, b) != layers_[a][b]) Physics2D::IgnoreLayerCollision(a, b, layers_[a][b]);
  Input() = input_;
  KeyFocus::Get() = focus_;
  // Needs a captured load: Forget leaves save_ empty, and applying an empty list deletes every
  // key.
  Apply(save_);
}

void LevelRewind::RestoreSaveOfNow(bool momentFromReplay) {
  if (!haveNow_) return;
  // Cleared first, so a second call does nothing until a new copy is held.
  haveNow_ = false;
  std::vector<SettingsStore::Entry> entries;
  for (auto& e : saveOfNow_)
    if (!momentFromReplay || !IsMomentKey(e.key)) entries.push_back(std::move(e));
  // If the held save has help1 and the replay also set help2, both flags end up in the store.
  if (momentFromReplay)
    for (auto& e : Settings().All())
      if (IsMomentKey(e.key)) entries.push_back(std::move(e));
  Apply(entries);
  if (economyOfNow_) economyOfNow_();
  saveOfNow_.clear();
  economyOfNow_ = nullptr;
}

// Writes only what differs: a settled save costs a walk of its keys, not a rewrite.
void LevelRewind::Apply(const std::vector<SettingsStore::Entry>& entries) {
  SettingsStore& store = Settings();
  std::unordered_map<std::string, const SettingsStore::Entry*> wanted;
  for (const auto& e : entries) wanted.emplace(e.key, &e);
  for (const auto& e : store.All())
    if (!wanted.count(e.key)) store.DeleteKey(e.key);
  for (const auto& e : entries) {
    SettingsStore::Entry cur;
    // A key stored under another kind counts as absent and is written again.
    bool have = store.Lookup(e.key, cur) && cur.kind == e.kind;
    switch (e.kind) {
      case SettingsStore::Kind::Int:
        if (!have || cur.intValue != e.intValue) store.SetInt(e.key, e.intValue);
        break;
      case SettingsStore::Kind::Float:
        // Compares bits, so 0.0 and -0.0 differ, while an unchanged NaN is not rewritten.
        if (!have || std::memcmp(&cur.floatValue, &e.floatValue, sizeof(float)) != 0) store.SetFloat(e.key, e.floatValue);
        break;
      case SettingsStore::Kind::String:
        if (!have || cur.stringValue != e.stringValue) store.SetString(e.key, e.stringValue);
        break;
    }
  }
}
