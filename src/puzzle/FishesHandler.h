#pragma once
// Holds one fish of every kind in the level scene and shows the selected one
// (or, on the unlock page, the newest available one).
#include <vector>

#include "platform/core/engine.h"

class FishesHandler : public pf::Component {
 public:
  static int selectedFish;  // written by the fish collection

  std::vector<pf::Ref<pf::GameObject>> fishes;  // collection order; each has a Fish
  pf::Ref<pf::GameObject> waterTrigger;         // the goal, carried by a dynamic fish
  bool isInagame = true;
  bool fishUnlockPage = false;
  bool isFishDynamic = false;

  void OnEnable() override;
  void SetupFish();
};
