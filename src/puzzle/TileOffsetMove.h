#pragma once
// Scrolls a line's texture pattern along for ever (currents, conveyor stripes).
#include "platform/core/engine.h"

namespace pf { class LineRenderer; }

class TileOffsetMove : public pf::Component {
 public:
  pf::Ref<pf::LineRenderer> thisMat;  // empty: the line on this object
  float speed = 1;                    // pattern units per second
  float offsetChange = 0;

  void Update() override;
};
