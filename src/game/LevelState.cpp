/*
 * Holds the level state shared by the other layers and keeps the parts that must outlast a run in
 * the settings store. The counters live in plain statics, while the stored level and its won flag
 * are read from the store on each call. LoadProgressOnce has to run before SaveProgress, which
 * writes whatever the statics hold and would otherwise replace saved counts with starting values.
 * At a win, IsRepeat has to be asked before MarkWon, since marking makes the same level a repeat.
 */
#include "game/LevelState.h"

#include "game/GameEnums.h"
#include "platform/core/run_state.h"
#include "platform/core/time.h"
#include "platform/store/settings.h"
#include "platform/store/settings_batch.h"

using namespace pf;

bool LevelState::gameActive = false;
bool LevelState::isPause = false;
int LevelState::Score = 0;
int LevelState::coinsCollected = 0;
bool LevelState::isBonusLevel = false;
int LevelState::bonusLevel = 0;
static RunStatic r3(LevelState::bonusLevel);
int LevelState::bossLevel = 4;
bool LevelState::isBossLevel = false;
int LevelState::totalCompletes = 0;
int LevelState::chestToOpenLevels = 3;
int LevelState::completesCount = 0;
int LevelState::completesForChest = 0;
int LevelState::completesForUpgrade = 0;
int LevelState::chosenLevel = 0;
static RunStatic s14("LevelState.chosenLevel", LevelState::chosenLevel);
LevelState::Verdict LevelState::verdict = LevelState::Verdict::None;
double LevelState::verdictTime = 0;
static RunStatic r2(LevelState::verdictTime);

// Dumped under the controller's names, which the state dump's readers know.
static RunStatic s1("GameManager.gameActive", LevelState::gameActive);
static RunStatic s2("GameManager.isPause", LevelState::isPause);
static RunStatic s3("GameManager.Score", LevelState::Score);
static RunStatic s4("GameManager.coinsCollected", LevelState::coinsCollected);
static RunStatic s5("GameManager.isBonusLevel", LevelState::isBonusLevel);
static RunStatic s6("GameManager.bossLevel", LevelState::bossLevel);
static RunStatic s7("GameManager.isBossLevel", LevelState::isBossLevel);
static RunStatic s8("GameManager.totalCompletes", LevelState::totalCompletes);
static RunStatic s9("GameManager.chestToOpenLevels", LevelState::chestToOpenLevels);
static RunStatic s10("GameManager.completesCount", LevelState::completesCount);
static RunStatic s11("GameManager.completesForChest", LevelState::completesForChest);
static RunStatic s13("GameManager.verdict", LevelState::verdict);
static RunStatic s12("GameManager.completesForUpgrade", LevelState::completesForUpgrade);

// Reporting None changes nothing, so it cannot clear a verdict; a later Won or Lost leaves both
// the first verdict and its time.
void LevelState::ReportVerdict(Verdict v) {
  if (verdict != Verdict::None || v == Verdict::None) return;
  verdict = v;
  verdictTime = Time().time;
}

// With level 7 stored, a chosen 3 plays 3, while a chosen 0 or 9 plays 7.
int LevelState::LevelToPlay(int stored) { return chosenLevel > 0 && chosenLevel < stored ? chosenLevel : stored; }

// With level 5 stored and not yet won, level 3 is a repeat and level 5 is not; after MarkWon(5),
// level 5 is one too.
bool LevelState::IsRepeat(int level) {
  SettingsStore& s = Settings();
  return level < s.GetInt(GameEnums::levelsCompleted, 1) || s.GetInt(kRepeatKey, 0) != 0;
}

void LevelState::MarkWon(int level) {
  // A replay of an earlier level says nothing about the level the player is on.
  if (level >= Settings().GetInt(GameEnums::levelsCompleted, 1)) Settings().SetInt(kRepeatKey, 1);
}

namespace {
bool progressLoaded = false;
struct Counter {
  const char* key;
  int* value;
};
const Counter kCounters[] = {{"progress.totalCompletes", &LevelState::totalCompletes},
                             {"progress.completesCount", &LevelState::completesCount},
                             {"progress.completesForChest", &LevelState::completesForChest},
                             {"progress.completesForUpgrade", &LevelState::completesForUpgrade},
                             {"progress.bossLevel", &LevelState::bossLevel}};
}  // namespace

void LevelState::LoadProgressOnce() {
  if (progressLoaded) return;
  progressLoaded = true;
  for (const Counter& c : kCounters) {
    // The static's current value is the default, so a missing key keeps the starting value, such
    // as 4 for bossLevel; a negative stored value is ignored.
    const int v = Settings().GetInt(c.key, *c.value);
    if (v >= 0) *c.value = v;
  }
  if (bossLevel != 4 && bossLevel != 7) bossLevel = 4;  // a damaged save: the boss cycle starts over
}

void LevelState::SaveProgress() {
  SettingsBatch batch;
  for (const Counter& c : kCounters) Settings().SetInt(c.key, *c.value);
}

void LevelState::StoreLevel(int level) {
  SettingsStore& s = Settings();
  // Compared before the new level is written: going from 5 to 6 clears the won flag, while storing
  // 5 again keeps it.
  if (s.GetInt(GameEnums::levelsCompleted, 1) != level) s.SetInt(kRepeatKey, 0);
  s.SetInt(GameEnums::levelsCompleted, level);
}
