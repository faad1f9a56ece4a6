#pragma once
// The back key's quit confirmation, present in every scene. While it is open the game's
// clock stands still.
#include "platform/core/engine.h"

class ExitPopUp : public pf::Component {
 public:
  pf::Ref<pf::GameObject> PopUp_NoAd;
  // The panel's advert (the maker's other games): shown only when the record names where it
  // leads and adverts are allowed (not in a new player's first minutes).
  pf::Ref<pf::GameObject> ExitAdObj;
  bool isNativeExtiOpened = false;

  static ExitPopUp* instance;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void YesClick();
  void NoClick();
  void ExitAdClick();

 private:
  void Show();
  void Hide();
  float scaleBefore_ = 1;  // the time scale the panel found (a paused level stays paused)
};
