#pragma once
// The watch-video fish offer the director asks for after listed completed levels. It declines
// every request, so the level-complete flow always goes on at once.
#include "platform/core/engine.h"

class Watchvideoupgradescript : public pf::Component {
 public:
  enum class Watchvideopopuptype { None = 0, Menubased, Levelcompeltebased };

  static Watchvideoupgradescript* Obj;

  void Awake() override;
  void OnDestroy() override;

  // Whether the offer opened for this reason: never.
  bool Open(Watchvideopopuptype temp);
};
