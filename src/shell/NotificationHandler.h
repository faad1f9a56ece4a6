/*
 * Awake publishes the instance and sets one reminder, whose text and delay sit at the same index
 * of two parallel lists.
 */
#pragma once
// Schedules the reminder notification once per start.
#include <string>
#include <vector>

#include "platform/core/engine.h"

class NotificationHandler : public pf::Component {
 public:
  std::vector<std::string> Allnotificaiontexts;
  // Delays in hours, rising by 72: three days up to 1008 / 24 = 42 days.
  std::vector<int> AllTimervalueinhrs{72, 144, 216, 288, 360, 432, 504, 576, 648, 720, 792, 864, 936, 1008};
  int Timervalueinhrs = 10;
  int Notificationindexvalue = 0;
  std::string title, content;

  static NotificationHandler* Instance;

  void Awake() override;
  void OnDestroy() override;
  void SetNotifications(std::string NotificationType);
};
