#pragma once
// The menu advert: a full-screen picture of another of the maker's games, offered once per run
// when the menu page is reported. A tap opens its link; closing reports the menu again.
#include "platform/core/engine.h"

namespace pf { class RawImage; }

class MenuAdPage : public pf::Component {
 public:
  static MenuAdPage* instance;

  pf::Ref<pf::GameObject> Page;  // shown and hidden
  pf::Ref<pf::RawImage> MenuAdImg;
  pf::Ref<pf::GameObject> CloseBtn;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  void showMenuAd();
  void Close();
  void MenuAdClick();
  bool IsOpen() const;
};
