#pragma once
// The special rewards page: a fixed ladder of offers, each taken once for a reward video
// ("SplRewardHandlerStatus" is the next one). The offer hidden while its video plays comes
// back, with the close control, when the video ends without a reward or cannot show.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Button; }

class SplRewardHandler : public pf::Component {
 public:
  static SplRewardHandler* Instance;

  pf::Ref<pf::GameObject> MainObj;
  std::vector<pf::Ref<pf::GameObject>> fishes;
  std::vector<pf::Ref<pf::Button>> SplFreeOfferBtns;
  pf::Ref<pf::Button> SplRewardBtn;
  std::string SplRewardIndexStatusPref = "SplRewardHandlerStatus";
  int SplRewardIndexStatus = 0;
  int SpecialFishIndex = 8;
  std::vector<pf::Ref<pf::GameObject>> Particles;
  pf::Ref<pf::Button> BackBtn;
  int RewardItemIndex = -1;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  void ClaimBtnClick(int Index);
  void RewardSuccessCall(int Index);
  void BackBtnClick();
  void Close();
  bool IsOpen() const;
  bool IsWaitingForVideo() const { return waiting_; }

 private:
  void WatchVideoEnd();
  void Restore();
  bool waiting_ = false;  // an offer is hidden while its video plays
  int opening_ = 0;
};
