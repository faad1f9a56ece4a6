#pragma once
// game: the game core every layer reads: settings keys, stored arrays, the level's state, the
// level clock.
//
// Settings keys shared across the game. Always go through these members: the stored strings are
// what sits on players' devices and differ from the member names.
#include <string>

class GameEnums {
 public:
  static const std::string totalCoins;          // int: coin balance
  static const std::string charactersBought;    // bool array: fish unlocked, one flag per fish
  static const std::string levelsCompleted;     // int, 1-based: the level the player is on
  static const std::string bestScore;           // int: highest level score seen
  static const std::string keysCollected;       // int 0..3: keys towards the next chest
  static const std::string fishesAvailable;     // int, 0-based: newest fish progress made available
  static const std::string WatchToUnlockCount;  // int array: videos watched towards each fish
};
