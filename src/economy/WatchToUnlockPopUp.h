#pragma once
// The watch-to-unlock offer the director opens after some levels: one locked fish, unlocked for
// a reward video, then a congratulations view. The fish on offer walks the list cyclically
// across openings and app starts ("CurrentUpgradeIndex"), skipping unlocked ones.
#include <string>
#include <vector>

#include "platform/core/engine.h"

class WatchToUnlockPopUp : public pf::Component {
 public:
  static WatchToUnlockPopUp* instance;
  static const std::string kPositionKey;   // "CurrentUpgradeIndex"
  static const std::string kItemKeyPrefix; // "Sportbike_"
  static const std::string kSucceededKey;  // "UpgradeSingleItemWatch"

  pf::Ref<pf::GameObject> Page;  // the cover shown and hidden; PopUp is the panel in it
  pf::Ref<pf::GameObject> PopUp, WatchTounlockPop, CongratulationsPop, NoThanksBtn;
  std::vector<pf::Ref<pf::GameObject>> AllUpgrades;
  std::vector<int> UnlockUpgradeIndexs;
  int SelectedUpgradeIndex = 0;
  bool IsShowUnlockedPop = false;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  bool IsAllUpgradesUnLocked() const;
  int GetLockedUpgradeIndex();
  void ShowUpgrade();
  void WatchToUnlockBtnClick();
  void FadeIn();
  void ContinueBtnClick();
  void Close();
  bool IsOpen() const;

  // An item counts as unlocked once its key is set or the player owns that fish anyway.
  static bool IsUnlocked(int item);

 private:
  void SetNoThanksAlpha(float alpha, float duration);
};
