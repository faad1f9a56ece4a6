#pragma once
// A balance label: "+" and the balance, kept current through the wallet's notification.
#include "platform/core/engine.h"

namespace pf { class Text; }

class CoinsStatus : public pf::Component {
 public:
  pf::Ref<pf::Text> txt;  // empty: the first text on this object or below it

  void OnEnable() override;
  void OnDestroy() override;
  void updateCoins();
  void Disable();

 private:
  int token_ = 0;  // handler registration, 0 while none
};
