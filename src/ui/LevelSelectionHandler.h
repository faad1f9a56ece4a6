#pragma once
// The level-selection page: which levels are open, the strip showing the newest one, and a tap
// on an open level playing it behind the page's loading screen. A level below the stored one
// is a replay (LevelState::chosenLevel): the stored progress is never lowered for it.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Button; class RectTransform; class Text; }

class LevelSelectionHandler : public pf::Component {
 public:
  std::vector<pf::Ref<pf::Button>> lvlButtons;
  pf::Ref<pf::RectTransform> levelSlider;
  std::vector<std::string> adLinks;
  // 0: the strip scrolls by SetSlider's formula. Above 0: the strip's children are pages of
  // this many buttons each, one shown at a time (a strip wider than the screen would show
  // beside a landscape page), with arrows and a "2 / 3" label.
  int levelsPerPage = 0;
  pf::Ref<pf::GameObject> prevBtn, nextBtn;
  pf::Ref<pf::Text> pageTxt;
  // The loading screen a level opens behind (it carries LaunchLoading) and its caption.
  pf::Ref<pf::GameObject> loadingScreen;
  pf::Ref<pf::Text> loadingTxt;

  static int currentLevel;
  static int unlockedLevels;
  static LevelSelectionHandler* Instance;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void RefreshVisualButtons();
  void SetSlider();
  void AdClick(int _index);
  void PlayLevel(int level);
  void NextPage();
  void PrevPage();

  int PageCount() const;
  int ShownPage() const { return shownPage_; }
  void ShowStripPage(int page);

 private:
  int shownPage_ = 0;
};
