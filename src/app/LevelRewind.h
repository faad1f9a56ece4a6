#pragma once
// What a level rewind puts back before it plays the level's input again: the state the
// process held when the level scene loaded (the run's statics, the shared random generator,
// the game clock and the physics layer matrix, the save). A replay from there is the same run
// as the first, frame for frame.
//
// The save the player had when pressing rewind comes back after the replay, all but the
// tutorial hints' flags, which belong to the moment gone back to: coins paid, fish bought and
// gifts claimed meanwhile stay as they are (a rewind must never pay twice or take back).
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/store/settings.h"
#include "platform/time/clock.h"
#include "ui/KeyFocus.h"

class LevelRewind {
 public:
  // The level scene is loading (after the old scene ended, before the new one wakes).
  void CaptureLoad();
  bool HasLoad() const { return static_cast<bool>(statics_); }
  // A hint's "shown" flag ("help1", ...): part of the moment, not of the player's belongings.
  static bool IsMomentKey(const std::string& key);
  void Forget();
  // The replay's load: keeps the save of now (unless one is kept already: a replay that ends a
  // watched replay comes back to the save from before it) and puts the captured load back.
  void RestoreLoad(bool keepHeldNow = false);
  // After the replay: the save (and the wallet and fish statics that mirror it) of the moment
  // rewind was pressed; the hints' flags as the replay left them when `momentFromReplay`.
  void RestoreSaveOfNow(bool momentFromReplay = true);

  // Holds the save of now for the next RestoreLoad(true): taken before the scene ends when the
  // replay comes back to a moment where the scene's pending payouts are still pending (the
  // scene's end pays them; coming back, the page pays them itself).
  void CaptureNow();

 private:
  static void Apply(const std::vector<pf::SettingsStore::Entry>& entries);
  std::function<void()> statics_;
  pf::Random random_;
  pf::InputState input_;  // events queued over the load (a tap's release) and what is held
  KeyFocus focus_;
  double time_ = 0, fixedTime_ = 0, unscaledTime_ = 0;
  float timeScale_ = 1;
  bool layers_[16][16] = {};
  std::vector<pf::SettingsStore::Entry> save_;
  bool haveNow_ = false;
  std::vector<pf::SettingsStore::Entry> saveOfNow_;
  std::function<void()> economyOfNow_;
};
