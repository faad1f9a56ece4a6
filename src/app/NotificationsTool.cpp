/*
 * Prints the schedule read from notifications.tsv in the data directory to out; lines that cannot
 * be read are only counted on err, and the exit code stays 0.
 */
#include "app/NotificationsTool.h"

#include "platform/os/notifications.h"

int RunNotificationsTool(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                         std::ostream& err) {
  if (args.size() != 1 || args[0] != "list") {
    err << "usage: pinfish notifications list [--data-dir DIR]\n";
    return 2;
  }
  int bad = 0;
  auto list = pf::LocalNotifications::Read(dataDir + "/notifications.tsv", &bad);
  out << pf::LocalNotifications::Format(list);
  if (bad > 0) err << "notifications: " << bad << " line(s) of the schedule could not be read\n";
  return 0;
}
