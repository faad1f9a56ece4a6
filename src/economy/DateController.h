#pragma once
// The clock service of the clock rewards: two saved time stamps (the daily reward and offline
// earnings) and how long ago each was taken. Stamps are UTC instants, so the spans are real time:
// a change of zone or of daylight saving moves neither the rule nor the payout.
#include <string>

#include "platform/time/clock.h"
#include "platform/core/engine.h"

class DateController : public pf::Component {
 public:
  static DateController* Instance;
  static constexpr const char* kDailyGiftKey = "DailyGiftLastTime";
  static constexpr const char* kOfflineEarningsKey = "OfflineEarningsLastTime";
  static constexpr double kDailyRuleHours = 24.0;

  // Local time of the last query of each kind.
  pf::CalendarTime currentDate_OfflineEarnings;
  pf::CalendarTime currentDate_DailyGift;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  pf::TimeSpan GetTimeSpanDifference_DailyGift();
  pf::TimeSpan GetTimeSpanDifference_OfflineEarnings();
  void SetDailyGiftLastTime();
  void SetOfflineEarningLastTime();

  // The seven-day rule: at least 24 hours (with fractions) since the daily stamp.
  static bool IsDailyRewardDue(pf::TimeSpan sinceDailyStamp) {
    return sinceDailyStamp.TotalHours() >= kDailyRuleHours;
  }
  // The stamps of a first launch; nothing when they exist. Run on the first frame.
  static void StampFirstLaunch();
  // Now minus the stamp under `key`. A missing stamp, or one that does not read as a stamp,
  // counts as now (span 0): it is logged and stored as now, so the reward comes due again once
  // a full span has passed instead of never. A stamp in the future gives a negative span (clock set back).
  static pf::TimeSpan SpanSince(const char* key);
  static void StampNow(const char* key);
  // The director's reopen check at the menu and level-start reports: the seven-day page when
  // the daily stamp is 24 hours old, otherwise the offline earnings after at least an hour away
  // (one pop-up at a time; the earnings wait for the next check).
  void CheckNDisplayReopenPopups();
};
