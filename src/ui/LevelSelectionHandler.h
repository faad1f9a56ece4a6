#pragma once
// The level-selection page: which levels are open, and the strip scrolled to
// the newest one. The level played is always the stored one; this page only shows it.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Button; class RectTransform; }

class LevelSelectionHandler : public pf::Component {
 public:
  std::vector<pf::Ref<pf::Button>> lvlButtons;
  pf::Ref<pf::RectTransform> levelSlider;
  std::vector<std::string> adLinks;

  static int currentLevel;
  static int unlockedLevels;
  static LevelSelectionHandler* Instance;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void RefreshVisualButtons();
  void SetSlider();
  void AdClick(int _index);
};
