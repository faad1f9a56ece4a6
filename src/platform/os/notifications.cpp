/*
 * Keeps the reminder schedule in pending_ and mirrors it to a file when one is set. SetFile()
 * loads the schedule, Schedule() and CancelAll() change it and save the whole list again, and
 * DeliverDue() shows what is due and saves if anything was shown. Each file line holds id, due
 * second, title and message separated by tabs, which is why Schedule() passes texts through
 * Clean() before they are stored.
 */
#include "platform/os/notifications.h"

#include <cstdio>
#include <unistd.h>
#include <sstream>

#include "platform/time/clock.h"
#include "platform/os/desktop_notifier.h"
#include "platform/core/log.h"
#include "platform/core/safe_file.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"

namespace pf {

namespace {
// Far above any real schedule (one line per reminder).
constexpr size_t kMaxFileBytes = 1u << 20;
RunStateReset resetNotifications([] { LocalNotifications::Get().Reset(); });

// Titles and messages are designer text: tabs and line breaks must not break the file's lines.
std::string Clean(const std::string& s) {
  // One character is replaced by one space, so a Windows line break becomes two spaces.
  std::string out;
  for (char c : s) out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
  return out;
}

std::string IsoUtc(double unix) {
  CalendarTime t = CalendarFromUnix(unix, 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}
}  // namespace

LocalNotifications& LocalNotifications::Get() {
  static LocalNotifications* n = new LocalNotifications;
  return *n;
}

// Clears memory without calling Save(), so the schedule file on disk stays as it is.
void LocalNotifications::Reset() {
  file_.clear();
  pending_.clear();
}

void LocalNotifications::SetFile(const std::string& path) {
  file_ = path;
  // The list in memory is replaced, not merged: reminders scheduled before this call are dropped.
  pending_ = path.empty() ? std::vector<ScheduledNotification>{} : Read(path);
}

void LocalNotifications::CancelAll() {
  pending_.clear();
  OS::Get().Record("notifications cancel all");
  Save();
}

void LocalNotifications::Schedule(int64_t id, double delaySeconds, const std::string& title, const std::string& message) {
  // The due time is absolute, so it survives a restart: at second 1000 a delay of 60 gives 1060.
  // An id already in the list is not replaced; both entries stay.
  ScheduledNotification n{id, DeviceClock::NowUnix() + delaySeconds, Clean(title), Clean(message)};
  pending_.push_back(n);
  OS::Get().Record("notification " + std::to_string(id) + " in " + std::to_string(static_cast<int64_t>(delaySeconds)) + " s");
  LogInfo("reminder " + std::to_string(id) + " scheduled for " + IsoUtc(n.dueUnix));
  Save();
}

int LocalNotifications::DeliverDue(bool headless) {
  const double now = DeviceClock::NowUnix();
  std::vector<ScheduledNotification> kept;
  int shown = 0;
  // Holds the reason for the log line below. It stays "headless" when the service is not asked,
  // and Available() or Show() puts its own reason here otherwise.
  std::string why = "headless";
  bool service = !headless && DesktopNotifier::Available(&why);
  for (const ScheduledNotification& n : pending_) {
    if (n.dueUnix > now) {
      kept.push_back(n);
      continue;
    }
    if (service && DesktopNotifier::Show(n.title, n.message, &why)) {
      ++shown;
      OS::Get().Record("notification " + std::to_string(n.id) + " shown");
      continue;
    }
    LogInfo("reminder " + std::to_string(n.id) + " is due but not shown (" + why + "); kept scheduled");
    kept.push_back(n);
  }
  // With nothing shown, `kept` equals pending_, so neither the list nor the file needs touching.
  if (shown > 0) {
    pending_ = kept;
    Save();
  }
  return shown;
}

// For display only: Read() expects whole seconds in the second column and would reject the date
// text written here.
std::string LocalNotifications::Format(const std::vector<ScheduledNotification>& list) {
  std::ostringstream out;
  for (const ScheduledNotification& n : list)
    out << n.id << '\t' << IsoUtc(n.dueUnix) << '\t' << n.title << '\t' << n.message << '\n';
  return out.str();
}

void LocalNotifications::Save() const {
  if (file_.empty()) return;
  // Written beside the real file and then renamed over it, so a write that fails halfway leaves
  // the old schedule intact.
  std::string tmp = file_ + ".tmp";
  std::ostringstream text;
  // The due time is kept as plain seconds too, so reading it back loses nothing.
  for (const ScheduledNotification& n : pending_)
    text << n.id << '\t' << static_cast<int64_t>(n.dueUnix) << '\t' << n.title << '\t' << n.message << '\n';
  int fd = SafeFile::CreateFresh(tmp);
  bool ok = fd >= 0 && SafeFile::WriteAll(fd, text.str());
  if (fd >= 0) close(fd);
  if (!ok) {
    LogError("notifications: cannot write " + tmp);
    unlink(tmp.c_str());
    return;
  }
  // A link or a directory in the file's place is set aside first: rename would refuse the one and
  // silently replace the other.
  if (!SafeFile::Vet(file_) || std::rename(tmp.c_str(), file_.c_str()) != 0) {
    LogError("notifications: cannot replace " + file_);
    unlink(tmp.c_str());
  }
}

std::vector<ScheduledNotification> LocalNotifications::Read(const std::string& path, int* badLines) {
  std::vector<ScheduledNotification> out;
  if (badLines) *badLines = 0;
  std::string content;
  // A file that cannot be opened leaves `content` empty, which gives an empty schedule and no bad
  // lines.
  if (int fd = SafeFile::OpenRead(path); fd >= 0) {
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 && content.size() < kMaxFileBytes) content.append(buf, static_cast<size_t>(n));
    close(fd);
  }
  std::istringstream f(content);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cols;
    size_t start = 0;
    // Only the first three tabs split the line; a further tab stays in the message.
    // "7\t1700000000\tHi\tPlay" gives four columns, while a line with two tabs gives three and is
    // rejected below.
    for (int i = 0; i < 3; ++i) {
      size_t tab = line.find('\t', start);
      if (tab == std::string::npos) break;
      cols.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    cols.push_back(line.substr(start));
    ScheduledNotification n;
    try {
      // Thrown here so that a wrong column count ends in the same catch as stoll's own errors for
      // text without a number or out of range.
      if (cols.size() != 4) throw std::invalid_argument("columns");
      size_t used = 0;
      n.id = std::stoll(cols[0], &used);
      // stoll stops quietly at the first character that is no digit: "12x" gives 12 with `used` 2,
      // and the length 3 shows the leftover.
      if (used != cols[0].size()) throw std::invalid_argument("id");
      n.dueUnix = static_cast<double>(std::stoll(cols[1], &used));
      if (used != cols[1].size()) throw std::invalid_argument("due");
    } catch (const std::exception&) {
      if (badLines) ++*badLines;
      continue;
    }
    n.title = cols[2];
    n.message = cols[3];
    out.push_back(n);
  }
  return out;
}

}  // namespace pf
