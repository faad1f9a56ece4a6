#pragma once
// platform/os: the system's services: URLs, full screen, clipboard, share, notifications, analytics.
//
// Operating-system services the game asks for. On the desktop they act where
// they can (open a URL in the browser, full screen) and record everything, so
// tests and the state dump can see what the game asked for.
#include <string>
#include <vector>

namespace pf {

class OS {
 public:
  static OS& Get();

  // The one place that names the app: store links, the configuration document's address
  // and window titles all come from here.
  static constexpr const char* kPackageId = "com.pinfish.game";
  static constexpr const char* kProductName = "Pinfish";

  // Opens http, https and market links only; anything else is refused and logged.
  bool OpenURL(const std::string& url);
  static bool IsAllowedUrl(const std::string& url);
  bool IsReachable() const { return reachable_; }
  void SetReachable(bool on) { reachable_ = on; }
  std::string PackageId() const { return packageId_; }
  std::string ProductName() const { return kProductName; }
  void SetKeepAwake(bool on) { keepAwake_ = on; }
  bool KeepAwake() const { return keepAwake_; }
  void SetFullScreen(bool on) { fullScreen_ = on; }
  bool FullScreen() const { return fullScreen_; }
  void Vibrate(int milliseconds);
  void MoveToBackgroundAndQuit();
  bool QuitRequested() const { return quit_; }
  void Reset();

  // What the game asked for, in order ("vibrate 200", "open https://...").
  const std::vector<std::string>& Requests() const { return requests_; }
  // Other system services (share sheet, notifications) note their requests here too.
  void Record(const std::string& request) { requests_.push_back(request); }
  // The desktop host hands real URL opening to the system browser; headless runs only record.
  void SetLaunchBrowser(bool on) { launchBrowser_ = on; }

 private:
  bool reachable_ = true;
  bool keepAwake_ = false;
  bool fullScreen_ = false;
  bool quit_ = false;
  bool launchBrowser_ = false;
  std::string packageId_ = kPackageId;
  std::vector<std::string> requests_;
};

}  // namespace pf
