#pragma once
// Coins flying into a coin counter: a screen-space effect shared by the fish collection, the
// chest page and the level-end pages. It never touches the balance; callers credit separately.
#include "platform/core/engine.h"

struct CoinBurst {
  pf::Ref<pf::GameObject> coinRef;         // hidden template coin; its parent is the layer coins fly in
  pf::Ref<pf::GameObject> destinatioPoint; // where they fly to (the page's coin counter)
  pf::Vec2 origin;                         // centre of the start area, in canvas units
  float moveDelayExtra = 0.1f;             // added to the random 0.4..0.8 s before each coin moves
  float destroyAfter = 2.5f;
  float soundStart = -1;                   // < 0: silent; else coin k plays at soundStart + soundStep*k
  float soundStep = 0.1f;
  int count = 10;

  // The canvas-space centre of an interface element (its rect), for `origin`.
  static pf::Vec2 CanvasCentre(const pf::GameObject* o);
  // Radius of the start area: 5 world units of the level camera, in canvas units.
  static float SpreadRadius();
  // Makes the coins; returns how many were made (0 when a reference is missing).
  int Play() const;
};
