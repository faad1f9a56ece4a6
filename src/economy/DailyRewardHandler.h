#pragma once
// The seven-day reward page: a calendar of seven growing daily amounts, one claim per opening.
// The director opens it when the daily stamp is at least 24 hours old; a claim pays the day,
// moves "RewardDay" on and stamps the clock, and the page closes two seconds later.
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Button; class CanvasGroup; }

class DailyRewardHandler : public pf::Component {
 public:
  static DailyRewardHandler* Instance;
  static constexpr const char* kRewardDayKey = "RewardDay";
  static constexpr int kDays = 7;

  pf::Ref<pf::GameObject> MainObj;
  std::vector<int> DailyRewards{100, 200, 250, 300, 400, 500, 1000};
  std::vector<pf::Ref<pf::GameObject>> TickMarks;
  std::vector<pf::Ref<pf::CanvasGroup>> DaysCanvasGroup;
  std::vector<pf::Ref<pf::GameObject>> SelectedRoundObj;
  std::vector<pf::Ref<pf::GameObject>> Particles;
  pf::Ref<pf::Button> ClaimBtn, DoubleRewardBtn;
  int DayForReward = 0;  // today's index, from "RewardDay" at opening

  void Awake() override;
  void OnDestroy() override;

  void Open();
  void ClaimBtnClick();
  void ClaimDoubleBtnClick();
  void BackBtnClick();
  void Close();

  // The day to offer for a stored "RewardDay". Once all seven are claimed (7) a new week begins
  // at day 0; a value that cannot be a day (a damaged store) also starts from day 0.
  static int DayFromStored(int stored);
  // Coins of `day` from the designer table; 0 for a day the table lacks.
  int RewardOfDay(int day) const;
  bool Claimed() const { return claimed_; }

 private:
  void Claim(int multiplier);
  bool claimed_ = false;  // one claim per opening: a double tap or both buttons pay once
};
