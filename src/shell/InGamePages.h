#pragma once
// What the pages of the shell and the economy ask of the level scene's page handler
// (ui/UIHandlerBase, which implements it and installs itself at Awake): switch its pages,
// cover the screen while a scene loads. They sit below it and never include it.
#include "platform/core/engine.h"

class InGamePages {
 public:
  // The page the level scene opens on; the menu's PLAY sets it before loading the scene.
  static int StartPageIndex;

  // The handler of the scene on screen, or null (the menu, tests without one).
  static InGamePages* Current();

  virtual void ShowPage(int index) = 0;
  virtual void CloseFishSelection() = 0;
  // Shows a page again as it was left (the way back from a page that stood in for it): no
  // arrival reports, so no new pop-ups, adverts or payouts.
  virtual void ReturnToPage(int index) { ShowPage(index); }
  virtual void OpenStore(int /*pageIndex*/) {}      // only the level scene's handler has a store
  virtual pf::GameObject* ShownPage() const = 0;     // the page showing now, or null
  virtual pf::GameObject* LoadingCover() const = 0;  // shown while the next scene loads

 protected:
  virtual ~InGamePages() = default;
  static void Install(InGamePages* pages);
  static void Uninstall(InGamePages* pages);  // only if `pages` is the one installed
};
