#pragma once
// The more-games tile: one downloaded picture of the maker's other games, the next one in
// turn each time the tile is shown.
#include "platform/engine.h"

namespace pf { class RawImage; }

class OtherGameController : public pf::Component {
 public:
  pf::Ref<pf::RawImage> OtherGameImage;
  int OtherGameIndex = 0;

  void OnEnable() override;
  void Close();
  void MGBtnClick();
};
