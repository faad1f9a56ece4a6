/*
 * Writes named events to a local log file, or holds them in memory until collection is switched
 * on. Analytics() creates the service on first use and registers a frame hook, whose AfterUpdate
 * calls Tick() to answer waiting dependency checks. The current service and its directory live in
 * two process-wide slots, so SetAnalyticsDir() and InstallAnalytics() affect the next call to
 * Analytics().
 */
#include "platform/os/analytics.h"

#include <ctime>
#include <unistd.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/safe_file.h"

namespace pf {

AnalyticsService::~AnalyticsService() = default;

void LocalEventLog::CheckAndFixDependencies(std::function<void(bool ok)> done) {
  // The log needs nothing but its file; the answer still comes in a later frame, as on a phone.
  checks_.push_back(std::move(done));
}

void LocalEventLog::Tick() {
  if (checks_.empty()) return;
  // The list is taken out before the calls, so a callback that asks for another check adds it to
  // the emptied list for the next Tick().
  auto c = std::move(checks_);
  checks_.clear();
  for (auto& f : c) f(true);
}

void LocalEventLog::SetCollectionEnabled(bool on) {
  enabled_ = on;
  if (!on) return;
  // Waiting events go out in the order they were logged. Switching off again makes later events
  // wait once more.
  auto w = std::move(waiting_);
  waiting_.clear();
  for (const auto& e : w) Write(e);
}

void LocalEventLog::LogEvent(const std::string& name) {
  if (enabled_) Write(name);
  else waiting_.push_back(name);
}

void LocalEventLog::Write(const std::string& name) {
  if (path_.empty()) {
    LogInfo("analytics event " + name + " (no data directory: not written)");
    return;
  }
  // This is the time of writing: an event that waited is stamped when collection was enabled, not
  // when it was logged.
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  int fd = SafeFile::OpenAppend(path_);
  bool ok = fd >= 0 && SafeFile::WriteAll(fd, std::string(stamp) + ' ' + name + '\n');
  if (fd >= 0) close(fd);
  if (!ok) LogError("analytics: could not append to " + path_);
  else LogInfo("analytics event " + name);
}

namespace {

std::string& Dir() {
  // Allocated once and not deleted, so it stays usable while other static objects are being
  // destroyed at exit.
  static auto* d = new std::string;
  return *d;
}

std::unique_ptr<AnalyticsService>& Slot() {
  static auto* s = new std::unique_ptr<AnalyticsService>();
  return *s;
}

class AnalyticsFrameHook : public EngineService {
 public:
  void AfterUpdate(float) override {
    // The slot is empty between SetAnalyticsDir() and the next use of Analytics().
    if (auto* s = Slot().get()) s->Tick();
  }
};

void Hook() {
  static AnalyticsFrameHook* hook = new AnalyticsFrameHook;
  Engine::Get().AddService(hook);
}

}  // namespace

void SetAnalyticsDir(const std::string& dataDir) {
  Dir() = dataDir;
  // Events and checks still waiting in the old service go with it, so set the directory before
  // logging anything.
  Slot().reset();  // the next use opens the log in the new place
}

AnalyticsService& Analytics() {
  if (!Slot()) {
    Hook();
    Slot() = std::make_unique<LocalEventLog>(Dir().empty() ? std::string() : Dir() + "/analytics.log");
  }
  return *Slot();
}

void InstallAnalytics(std::unique_ptr<AnalyticsService> service) {
  Hook();
  Slot() = std::move(service);
}

}  // namespace pf
