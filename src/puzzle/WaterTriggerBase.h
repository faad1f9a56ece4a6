#pragma once
// An inert goal: counts like the real one but nothing reads its flags.
#include "platform/core/engine.h"

namespace pf { class Collider2D; }

class WaterTriggerBase : public pf::Component {
 public:
  static int totalWaterDrops;
  static int totalLavarDrops;
  static int waterDropsFilled;

  int lavaDropsFilled = 0;
  bool isSuccess = false;
  bool isFailed = false;

  void OnTriggerEnter2D(pf::Collider2D* other) override;
};
