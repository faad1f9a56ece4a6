#pragma once
// The pop-up that invites the player to share the game.
#include "platform/core/engine.h"

namespace pf { class Text; }

class SharePage : public pf::Component {
 public:
  pf::Ref<pf::GameObject> PopUp, CloseBtn;
  pf::Ref<pf::Text> Desc;

  static SharePage* instance;

  void Awake() override;
  void OnDestroy() override;
  void Open();
  void Close();
  void ShareClick();

 private:
  float restY_ = 0;
  bool haveRest_ = false;
};
