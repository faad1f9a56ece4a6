#pragma once
// The more-games tile: each time it is shown it moves to the next downloaded picture of the
// configuration's more-games list ("LastShownMGIndex", kept across runs) and grows in; with no
// list or that picture not downloaded it hides itself. A tap opens that entry's link.
#include "platform/core/engine.h"

namespace pf { class RawImage; }

class OtherGameController : public pf::Component {
 public:
  static constexpr const char* kLastShownKey = "LastShownMGIndex";

  pf::Ref<pf::RawImage> OtherGameImage;
  int OtherGameIndex = 0;

  void OnEnable() override;
  void Close();
  void MGBtnClick();
  // Whether the tile found a picture at its last showing.
  bool HasPicture() const { return shown_; }

 private:
  bool shown_ = false;
};
