#pragma once
// The state of the level in play that every layer reads: whether play runs, the pause, the
// score and completion counters, and the verdict. The level controller (flow/GameManager)
// derives from this, so these are also its GameManager:: names.
struct LevelState {
  static bool gameActive;
  static bool isPause;
  static int Score;
  static int coinsCollected;
  static bool isBonusLevel;
  static int bonusLevel;  // the level number the bonus flag was set for
  static int bossLevel;
  static bool isBossLevel;
  static int totalCompletes;
  static int chestToOpenLevels;
  static int completesCount;
  static int completesForChest;
  static int completesForUpgrade;
  // A level picked on the level-selection page below the stored one: the level scene plays it
  // instead of the stored level (retries too) until next, skip or the menu's PLAY. 0: none.
  // The stored progress is never lowered for it.
  static int chosenLevel;
  // The level the level scene plays: the chosen one, else the stored one.
  static int LevelToPlay(int stored);

  // The level's verdict, as the hosts report it: the first one stands until the next InitLevel.
  enum class Verdict { None = 0, Won = 1, Lost = 2 };
  static Verdict verdict;
  static double verdictTime;  // game time at the verdict
  static void ReportVerdict(Verdict v);
};
