#pragma once
// The gift page: a repeating cycle of gifts stored under "GiftRewardIndex": 500 free coins once,
// then a fish for a video and coins for a video, in turn. A fish gift with every candidate fish
// owned is offered as coins.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Text; }

class GiftHandler : public pf::Component {
 public:
  enum class GiftType { FreeCoins = 0, Fish = 1, Coins = 2 };
  static constexpr int kGiftTypes = 3;
  static GiftHandler* Instance;

  pf::Ref<pf::GameObject> MainObj;
  std::vector<pf::Ref<pf::GameObject>> fishes;  // by fish index
  std::vector<int> FishRewardIndexs;
  pf::Ref<pf::GameObject> ClaimFreeBtn, ClaimWatchBtn;
  std::vector<pf::Ref<pf::GameObject>> CoinRewards;
  pf::Ref<pf::Text> CoinRewardTxt, TitleTxt;
  std::vector<pf::Ref<pf::GameObject>> Particles;
  std::string GiftRewardIndexStatusPref = "GiftRewardIndex";
  int RewardIndex = 0;
  int coinRewardIndex = 0, CoinRewardValue = 0, FishRewardIndex = -1;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  void ClaimBtnClick();
  void ClaimWatchBtnClick();
  void RewardSuccessCall();
  void BackBtnClick();
  void Close();
  bool IsOpen() const;

 private:
  bool granted_ = true;  // one grant per opening
  int opening_ = 0;
};
