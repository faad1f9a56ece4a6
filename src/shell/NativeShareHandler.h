#pragma once
// Hands the game's store link to the system's share sheet.
#include <string>

#include "platform/core/engine.h"

class NativeShareHandler : public pf::Component {
 public:
  std::string appUrl;

  static NativeShareHandler* Instance;

  void Awake() override;
  void OnDestroy() override;
  void NativeShareLink();
  // The share, with or without a handler in the scene.
  static void ShareApp();
  static std::string ShareText(const std::string& url);
};
