#pragma once
// The --dump-state document: scene, settings, statics, texts (and what the
// physics and interface services add), as JSON.
#include <string>

#include "platform/var.h"

class StateDump {
 public:
  static pf::Var Build(int windowWidth, int windowHeight);
  static bool Write(const std::string& path, int windowWidth, int windowHeight, std::string& err);
};
