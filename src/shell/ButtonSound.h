#pragma once
// Gives the object's button the click sound (effect clip 0 on the third effects source).
#include "platform/core/engine.h"

class ButtonSound : public pf::Component {
 public:
  void Start() override;
  static void PlayClick();  // the one listener every button shares
};
