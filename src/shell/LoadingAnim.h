#pragma once
// The loading label of a loading overlay: starts empty each time the overlay shows, then
// spells out `str` letter by letter, over and over, on the real clock (the game may be paused).
#include <string>

#include "platform/core/engine.h"

namespace pf { class Text; }

class LoadingAnim : public pf::Component {
 public:
  std::string str = "Loading...";
  pf::Ref<pf::GameObject> loadingCanvas;
  pf::Ref<pf::GameObject> progressBar;
  pf::Ref<pf::Text> LoadingText;

  float letterSeconds = 0.12f;

  void OnEnable() override;
  void Update() override;

 private:
  pf::Text* Label();
  float clock_ = 0;
  size_t shown_ = 0;
};
