#include "shell/NotificationHandler.h"

#include "platform/os/notifications.h"
#include "platform/os/os.h"
#include "platform/time/clock.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

NotificationHandler* NotificationHandler::Instance = nullptr;
static RunStatic r1(NotificationHandler::Instance);

PF_REGISTER_COMPONENT(NotificationHandler) {
  t.Field("Allnotificaiontexts", &NotificationHandler::Allnotificaiontexts);
  t.Field("AllTimervalueinhrs", &NotificationHandler::AllTimervalueinhrs);
  t.Field("Timervalueinhrs", &NotificationHandler::Timervalueinhrs);
  t.Op("SetNotifications", &NotificationHandler::SetNotifications);
}

void NotificationHandler::Awake() {
  Instance = this;
  SetNotifications("General");
}

void NotificationHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// One reminder: the one at the stored index (nothing advances it). Scheduling a copy per
// text, all with the same delay, would only ring the same reminder several times.
void NotificationHandler::SetNotifications(std::string) {
  if (Settings().GetInt("Stopnotification", 0) == 1) Settings().SetInt("Notificationtimerindex", 0);
  LocalNotifications::Get().CancelAll();
  int i = Settings().GetInt("Notificationtimerindex", 0);
  Notificationindexvalue = i;
  if (i < 0 || i >= static_cast<int>(Allnotificaiontexts.size()) || i >= static_cast<int>(AllTimervalueinhrs.size()))
    return;
  Timervalueinhrs = AllTimervalueinhrs[static_cast<size_t>(i)];
  content = Allnotificaiontexts[static_cast<size_t>(i)];
  title = OS::Get().ProductName();
  // Its own generator: a reminder id must not move the game's seeded sequence.
  Random ids;
  ids.SeedFromEntropy();
  int64_t id = ids.Range(0, 2147483647);
  LocalNotifications::Get().Schedule(id, Timervalueinhrs * 3600.0, title, " " + content);
}
