#pragma once
// The analytics service the game reports events to. Shaped like a phone
// analytics SDK: a dependency check that completes later, a switch that enables
// collection, and named events without parameters. Events logged before
// collection is enabled wait in memory and are written when it is.
//
// The desktop service is a local event log: one line per event
// ("2026-12-24T13:30:00Z App_First_Install"), appended to analytics.log in the
// data directory; nothing leaves the machine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class AnalyticsService {
 public:
  virtual ~AnalyticsService();
  // `done` hears whether the dependencies are usable; it runs in a later frame.
  virtual void CheckAndFixDependencies(std::function<void(bool ok)> done) = 0;
  virtual void SetCollectionEnabled(bool on) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  // Hands finished checks to their callers (the engine frame calls it).
  virtual void Tick() {}
};

class LocalEventLog : public AnalyticsService {
 public:
  explicit LocalEventLog(std::string path) : path_(std::move(path)) {}
  void CheckAndFixDependencies(std::function<void(bool ok)> done) override;
  void SetCollectionEnabled(bool on) override;
  void LogEvent(const std::string& name) override;
  void Tick() override;
  const std::string& path() const { return path_; }

 private:
  void Write(const std::string& name);
  std::string path_;
  bool enabled_ = false;
  std::vector<std::string> waiting_;
  std::vector<std::function<void(bool)>> checks_;
};

// Records what the game asked for; tests decide how the dependency check ends.
class FakeAnalytics : public AnalyticsService {
 public:
  void CheckAndFixDependencies(std::function<void(bool ok)> done) override { pendingChecks.push_back(std::move(done)); }
  void SetCollectionEnabled(bool on) override { enabled = on; calls.push_back(on ? "enable" : "disable"); }
  void LogEvent(const std::string& name) override { calls.push_back("event " + name); }
  void FinishChecks(bool ok) {
    auto c = std::move(pendingChecks);
    pendingChecks.clear();
    for (auto& f : c) f(ok);
  }
  bool enabled = false;
  std::vector<std::string> calls;
  std::vector<std::function<void(bool)>> pendingChecks;
};

// The service the game uses: until one is installed, events go to a LocalEventLog in the
// data directory given by SetAnalyticsDir (or nowhere, with a log line, when none was given).
AnalyticsService& Analytics();
void InstallAnalytics(std::unique_ptr<AnalyticsService> service);
void SetAnalyticsDir(const std::string& dataDir);

}  // namespace pf
