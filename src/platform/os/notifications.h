#pragma once
// Local reminder notifications. The desktop keeps the schedule in a file in the data
// directory (`pinfish notifications list` prints it); without a file (tests, no data
// directory) the schedule lives in memory only.
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

struct ScheduledNotification {
  int64_t id = 0;
  double dueUnix = 0;  // seconds since 1970 UTC
  std::string title;
  std::string message;
};

class LocalNotifications {
 public:
  static LocalNotifications& Get();

  // The schedule file; an empty path keeps it in memory. Reads what is already there.
  void SetFile(const std::string& path);
  void CancelAll();
  void Schedule(int64_t id, double delaySeconds, const std::string& title, const std::string& message);
  const std::vector<ScheduledNotification>& Pending() const { return pending_; }
  // At start: shows every reminder whose time has come through the desktop service and drops
  // it from the schedule. Without the service (or `headless`) each due one is logged once
  // and stays scheduled. Returns how many were shown.
  int DeliverDue(bool headless);
  void Reset();  // a new run: nothing in memory, no file

  // The schedule in `path`, oldest first; lines that cannot be read are skipped and counted.
  static std::vector<ScheduledNotification> Read(const std::string& path, int* badLines = nullptr);
  // One line per notification: id, due time (UTC), title and message, tab separated.
  static std::string Format(const std::vector<ScheduledNotification>& list);

 private:
  void Save() const;
  std::string file_;
  std::vector<ScheduledNotification> pending_;
};

}  // namespace pf
