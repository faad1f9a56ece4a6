#pragma once
// The developer scene: type a level number, store it and play that level.
#include "platform/core/engine.h"

namespace pf { class InputField; }

class SetLevel : public pf::Component {
 public:
  void StartWithLevel(pf::InputField* inField);
  // Parses a decimal integer (surrounding spaces and a sign allowed); false for anything else.
  static bool ParseLevel(const std::string& text, int& out);
};
