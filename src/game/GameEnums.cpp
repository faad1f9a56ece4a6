/*
 * Defines the settings key strings. Changing a string would leave values already saved under the
 * old one unread, while renaming a member is harmless to them.
 */
#include "game/GameEnums.h"

const std::string GameEnums::totalCoins = "totalCoins";
const std::string GameEnums::charactersBought = "vehicleBought";
const std::string GameEnums::levelsCompleted = "challangesDone";
const std::string GameEnums::bestScore = "_bestScore";
const std::string GameEnums::keysCollected = "_keysCollected";
const std::string GameEnums::fishesAvailable = "_fishesAvail";
const std::string GameEnums::WatchToUnlockCount = "WatchToUnlockCount";
