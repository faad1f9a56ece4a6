/*
 * Reads and sets single owned flags through UpgradeHandler, fetching the whole list at each call
 * so that no copy kept here can go stale.
 */
#include "economy/OwnedFish.h"

#include "economy/UpgradeHandler.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "platform/core/log.h"

#include <string>

namespace OwnedFish {

bool IsOwned(int fish) {
  if (fish < 0) return false;
  std::vector<bool> owned = UpgradeHandler::GetUnlockedFishes();
  return fish < static_cast<int>(owned.size()) && owned[static_cast<size_t>(fish)];
}

void Give(int fish) {
  std::vector<bool> owned = UpgradeHandler::GetUnlockedFishes();
  if (fish < 0 || fish >= static_cast<int>(owned.size())) {
    pf::LogError("gift: no fish " + std::to_string(fish) + " to give");
    return;
  }
  owned[static_cast<size_t>(fish)] = true;
  UpgradeHandler::SaveOwned(owned);
  // The shared in-memory list is replaced along with the saved one, so the two agree after a gift.
  UpgradeHandler::unlocked = owned;
}

}  // namespace OwnedFish
