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

  // A completion counts towards keys, boss and fish only at a level's first win: the level played
  // is the player's own (not one below the stored level) and was not won before. The store keeps
  // under kRepeatKey whether the stored level has been won (1) or not (0), so a win, the menu and
  // PLAY again, or a restart, does not count that level twice.
  static constexpr const char* kRepeatKey = "IsSameLevelPlaying";
  static bool IsRepeat(int level);
  // After a win of `level`: the stored level is won, until progress moves past it.
  static void MarkWon(int level);
  // Stores the level the player is on; a new one is not won yet.
  static void StoreLevel(int level);

  // The completion counters towards keys, boss and fish outlast the run: a player who wins one
  // level a day still fills them. Loaded once a run, saved whenever a counter moves.
  static void LoadProgressOnce();
  static void SaveProgress();

  // The level's verdict, as the hosts report it: the first one stands until the next InitLevel.
  enum class Verdict { None = 0, Won = 1, Lost = 2 };
  static Verdict verdict;
  static double verdictTime;  // game time at the verdict
  static void ReportVerdict(Verdict v);
};
