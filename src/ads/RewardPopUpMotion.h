#pragma once
// The opening motion the clock-reward pop-ups share: the panel springs in from the left and the
// claim controls grow in one after another.
#include "platform/core/engine.h"

// Places `panel` at local (0, 0, 0) and slides it in from local x = -1000.
void SpringInFromLeft(pf::GameObject* panel, float duration);
// Stops the object's tweens, then grows it from x and y scale 0 to 1 after `delay`.
void SpringGrow(pf::GameObject* o, float duration, float delay, bool realtime = false);
// Credits `amount` through the wallet and announces it with the director's toast.
void CreditAndAnnounce(int amount);
// Places `panel` at local `rest` and slides it in from local y = 1000 (the gift pop-ups, which
// also open over the paused game, so the motion runs in real time).
void SpringInFromAbove(pf::GameObject* panel, pf::Vec3 rest, float duration);
