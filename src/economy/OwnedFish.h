#pragma once
// The fish collection's owned flags ("vehicleBought") as the gift pages read and write them.
namespace OwnedFish {
bool IsOwned(int fish);
// Reloads the flags, sets `fish` owned, writes them back (a bad index changes nothing).
void Give(int fish);
}  // namespace OwnedFish
