#pragma once
// A button that loads a scene by name (the menu scenes' PLAY until the full menu exists).
#include <string>

#include "platform/core/engine.h"

class LoadSceneOnClick : public pf::Component {
 public:
  std::string sceneName = "MainGame_New";
  void Load();
};
