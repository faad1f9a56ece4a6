#pragma once
// A page's back button that takes one press: a second tap before the page changes does nothing.
#include "platform/core/engine.h"

namespace pf { class Button; }

class PageBackButton : public pf::Component {
 public:
  pf::Ref<pf::Button> btn;
  bool ActiveOnEnable = true;

  void Start() override;
  void OnEnable() override;
  void DisableBtn();
};
