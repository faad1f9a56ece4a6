#pragma once
// The strip of short messages ("500 coins added successfully"). A new toast replaces the
// text and restarts the strip's entry; the strip hides itself `showSeconds` later.
#include <string>

#include "platform/core/engine.h"

namespace pf { class Text; }

class ToastHandler : public pf::Component {
 public:
  pf::Ref<pf::Text> ToastTxt;
  float showSeconds = 2.5f;  // real time: a toast also leaves while the game is paused

  static ToastHandler* Instance;

  void Awake() override;
  void OnDestroy() override;
  void ShowToast(std::string msg);
  void HideToast();
};
