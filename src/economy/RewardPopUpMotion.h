#pragma once
// The opening motion the clock-reward pop-ups share: the panel springs in from the left and the
// claim controls grow in one after another.
#include "platform/engine.h"

// Places `panel` at local (0, 0, 0) and slides it in from local x = -1000.
void SpringInFromLeft(pf::GameObject* panel, float duration);
// Stops the object's tweens, then grows it from x and y scale 0 to 1 after `delay`.
void SpringGrow(pf::GameObject* o, float duration, float delay);
// Credits `amount` through the wallet and announces it with the director's toast.
void CreditAndAnnounce(int amount);
