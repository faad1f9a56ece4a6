#pragma once
// The loading label of a loading overlay: starts empty each time the overlay shows.
#include <string>

#include "platform/engine.h"

namespace pf { class Text; }

class LoadingAnim : public pf::Component {
 public:
  std::string str = "Loading...";
  pf::Ref<pf::GameObject> loadingCanvas;
  pf::Ref<pf::GameObject> progressBar;
  pf::Ref<pf::Text> LoadingText;

  void OnEnable() override;
};
