#pragma once
// The chest page: three keys make a key set that opens three of the closed chests. Each opening
// spends a key picture, shows a coin prize (100..490 in tens) and credits it two seconds later.
// After a set's third chest a reward video may give three more keys, three times per page object.
// The way back is offered only once every prize shown has landed on this page's counter.
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Button; class Image; class Text; }

class ChestHandler : public pf::Component {
 public:
  static ChestHandler* Instance;
  static constexpr int kChestsPerKeySet = 3;
  static constexpr int kMaxKeyVideos = 3;

  pf::Ref<pf::GameObject> Page;  // the page shown by Open and hidden by ShowLC
  pf::Ref<pf::GameObject> chestGrid;
  std::vector<pf::Ref<pf::GameObject>> chests;  // children of chestGrid, rebuilt per key set
  std::vector<pf::Ref<pf::Image>> keys;
  pf::Ref<pf::GameObject> toHide, backBtn, watchVideoForKeys;
  pf::Ref<pf::Text> rewardTxt;
  pf::Ref<pf::GameObject> effect;
  pf::Ref<pf::GameObject> coinRef, destinatioPoint;
  int chestsOpen = 0;
  int randChest = 0;
  int views = 0;
  int totalWon = 0;  // coins of the chests opened since the page opened

  void Awake() override;
  void OnDestroy() override;

  // The level-complete page's chest button: shows the page with a fresh key set, only while
  // three keys are stored.
  void Open();
  void InitChests();
  void OpenChest(pf::Button* chest);
  // Opens the chest at `randChest` (the one tapped last), or else the first closed one, as if it
  // were tapped: it spends a key like any opening, so it can never pay a prize for nothing.
  void OpenRandomChest();
  void WatchVideoToGetKeys();
  void ShowLC();

  // The prize of one chest: ten times a whole number from 10 to 49.
  static int DrawPrize();
  bool IsChestClosed(pf::GameObject* chest) const;

 private:
  int owedPrizes_ = 0;  // prizes shown on opened chests, still to be credited
  pf::Sequence Opening(pf::Ref<pf::GameObject> chest, int prize);
  void StopChest(pf::GameObject* chest);
};
