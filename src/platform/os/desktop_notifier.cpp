#include "platform/os/desktop_notifier.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>

namespace pf {

namespace {
// Without a bus address libnotify would try to start a bus of its own: only an existing
// session bus counts.
bool SessionBusPresent() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}
}  // namespace

bool DesktopNotifier::Available(std::string* why) {
  if (!SessionBusPresent()) {
    if (why) *why = "no session bus";
    return false;
  }
  if (!notify_is_initted() && !notify_init("Pinfish")) {
    if (why) *why = "the notification library could not start";
    return false;
  }
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocolVersion = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &protocolVersion)) {
    if (why) *why = "no notification service on the session bus";
    return false;
  }
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(protocolVersion);
  return true;
}

bool DesktopNotifier::Show(const std::string& title, const std::string& message, std::string* why) {
  NotifyNotification* n = notify_notification_new(title.c_str(), message.c_str(), nullptr);
  GError* error = nullptr;
  bool shown = notify_notification_show(n, &error);
  if (!shown && why) *why = error && error->message ? error->message : "refused";
  if (error) g_error_free(error);
  g_object_unref(G_OBJECT(n));
  return shown;
}

}  // namespace pf
