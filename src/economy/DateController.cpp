/*
 * Turns two saved time stamps into spans and decides from them which reopen pop-up to request. The
 * first launch writes both stamps, SpanSince reads one back and replaces it when it is missing or
 * unreadable, and the reopen check compares the spans with their thresholds. The daily page is
 * tried first, the offline earnings only when the daily page is not requested. Each request hands
 * PopUpArbiter two callbacks that look up the live instances when they run, so they hold no
 * pointer to a page that may be gone by then.
 */
#include "economy/DateController.h"
#include "services/PopUpArbiter.h"

#include "ads/AdManager.h"
#include "economy/DailyRewardHandler.h"
#include "economy/OfflineEarningsPage.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

DateController* DateController::Instance = nullptr;
static pf::RunStatic s_instance(DateController::Instance);
namespace {
std::string g_lastFutureStampLogged;
pf::RunStateReset s_logged([] { g_lastFutureStampLogged.clear(); });
}  // namespace

PF_REGISTER_COMPONENT(DateController) {
  t.Op("SetDailyGiftLastTime", &DateController::SetDailyGiftLastTime);
  t.Op("SetOfflineEarningLastTime", &DateController::SetOfflineEarningLastTime);
}

void DateController::Awake() {
  if (Instance && Instance != this) {
    Destroy(gameObject());  // the start-up scene's one serves the whole run
    return;
  }
  Instance = this;
  engine().DontDestroyOnLoad(gameObject());
  // Instance is read at the call, not captured, so the hook does nothing once the controller is
  // gone.
  AdManager::DailyRewardCheck = [] {
    if (DateController* c = Instance) c->CheckNDisplayReopenPopups();
  };
}

void DateController::Start() {
  if (Instance == this) StampFirstLaunch();
}

void DateController::OnDestroy() {
  // A duplicate destroyed by Awake ends here and leaves the pointer and the hook of the surviving
  // controller in place.
  if (Instance != this) return;
  Instance = nullptr;
  AdManager::DailyRewardCheck = nullptr;
}

void DateController::CheckNDisplayReopenPopups() {
  // Both spans are taken before either decision, so a missing or unreadable stamp of either kind
  // is replaced at this check even when the daily page is the one requested.
  const TimeSpan offline = GetTimeSpanDifference_OfflineEarnings();
  const TimeSpan daily = GetTimeSpanDifference_DailyGift();
  // With no daily page present, a due daily reward does not block the offline earnings below.
  if (IsDailyRewardDue(daily) && DailyRewardHandler::Instance) {
    // Asked again when its turn comes: by then it may have been claimed elsewhere.
    PopUpArbiter::Request(
        PopUpArbiter::Kind::DailyReward,
        [] {
          DateController* c = Instance;
          DailyRewardHandler* d = DailyRewardHandler::Instance;
          if (!c || !d || !c->IsDailyRewardDue(c->GetTimeSpanDifference_DailyGift())) return false;
          d->Open();
          return true;
        },
        [] {
          DailyRewardHandler* d = DailyRewardHandler::Instance;
          GameObject* p = d ? d->MainObj.get() : nullptr;
          return p && p->activeInHierarchy();
        });
    return;
  }
  if (OfflineEarningsPage::Instance && offline.TotalHours() >= OfflineEarningsPage::kMinHoursToOffer) {
    PopUpArbiter::Request(
        PopUpArbiter::Kind::OfflineEarnings,
        [] {
          DateController* c = Instance;
          OfflineEarningsPage* o = OfflineEarningsPage::Instance;
          // The span is measured again at opening, so the hours offered include the time spent
          // waiting for a turn.
          return c && o && o->OfferIfDue(c->GetTimeSpanDifference_OfflineEarnings().TotalHours());
        },
        [] { return OfflineEarningsPage::Instance && OfflineEarningsPage::Instance->IsOpen(); });
  }
}

void DateController::StampFirstLaunch() {
  // The offline key alone marks a launch that is not the first. A store that has it but lacks the
  // daily key is left to SpanSince, which stamps that key as now.
  if (Settings().HasKey(kOfflineEarningsKey)) return;
  // One clock reading serves both stamps: the daily one lies exactly 86,400 seconds, or 24 hours,
  // earlier and so already meets the "at least 24" rule.
  const int64_t now = DeviceClock::NowTicks();
  Settings().SetString(kOfflineEarningsKey, EncodeTimeStamp(now));
  // A day old, so the seven-day reward is due at the first check after installation.
  Settings().SetString(kDailyGiftKey, EncodeTimeStamp(now - 86'400LL * kTicksPerSecond));
}

TimeSpan DateController::SpanSince(const char* key) {
  const int64_t now = DeviceClock::NowTicks();
  if (!Settings().HasKey(key)) {
    // Counts as now, and is kept as now: else nothing would ever make the reward due again.
    LogInfo(std::string("no time stamp under ") + key + "; it counts as now from here on");
    StampNow(key);
    return {0};
  }
  const std::string text = Settings().GetString(key, "");
  int64_t stamp = 0;
  // Before year 1 the format can hold only as a side effect of a zone shift: not a real stamp.
  if (!DecodeTimeStamp(text, stamp) || stamp < 0) {
    LogError(std::string("the time stamp \"") + text + "\" under " + key +
             " is not a time stamp; it counts as now from here on");
    StampNow(key);
    return {0};
  }
  // A stamp from 30 hours ago gives 30, which is due under both rules. One lying 2 hours ahead
  // gives -2, which fails both; it is returned as it is and the stored stamp stays unchanged.
  const TimeSpan span{now - stamp};
  if (span.ticks < 0) {
    // Logged once per stamp: the check runs at every level start.
    if (g_lastFutureStampLogged != text) {
      g_lastFutureStampLogged = text;
      LogInfo(std::string("the time stamp under ") + key + " lies " + std::to_string(-span.TotalHours()) +
              " hours in the future (clock set back); not due until the clock passes it");
    }
  }
  return span;
}

void DateController::StampNow(const char* key) { Settings().SetString(key, EncodeTimeStamp(DeviceClock::NowTicks())); }

TimeSpan DateController::GetTimeSpanDifference_DailyGift() {
  // Only a record of when the query was made: SpanSince takes its own clock reading, so this local
  // time has no part in the result.
  currentDate_DailyGift = DeviceClock::LocalNow();
  return SpanSince(kDailyGiftKey);
}

TimeSpan DateController::GetTimeSpanDifference_OfflineEarnings() {
  currentDate_OfflineEarnings = DeviceClock::LocalNow();
  return SpanSince(kOfflineEarningsKey);
}

void DateController::SetDailyGiftLastTime() { StampNow(kDailyGiftKey); }
void DateController::SetOfflineEarningLastTime() { StampNow(kOfflineEarningsKey); }
