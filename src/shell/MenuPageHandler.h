#pragma once
// shell: the menu and the pages around play (settings, rate, share, exit, toasts,
// notifications), their tweens, the page base classes, and InGamePages, the shell's and
// economy's way to the level scene's pages.
//
// The main menu page of the menu scene: balance, PLAY into the levels, more games.
#include "platform/core/engine.h"

namespace pf { class Text; }

class MenuPageHandler : public pf::Component {
 public:
  pf::Ref<pf::GameObject> MainObj;
  pf::Ref<pf::Text> CoinsTxt;
  pf::Ref<pf::GameObject> ScreenTransitionObj;

  static MenuPageHandler* Instance;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Open();
  void Close();
  void SetCoinsValue();
  void PlayBtnClick();
  void MoreGamesClick();
};
