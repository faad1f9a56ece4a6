/*
 * Shows desktop pop-ups through libnotify, which is loaded at run time. Available() checks in turn
 * for a session bus, the library, its initialisation and a server that answers. Show() does not
 * initialise the library itself, so call it only after Available() has returned true.
 */
#include "platform/os/desktop_notifier.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/shared_library.h"

namespace pf {

namespace {
// Loaded on first use: glib and gio are a tenth of the game's libraries, and most runs never
// notify.
struct Notify {
  // decltype takes each signature from the libnotify and glib headers without creating a link-time
  // reference to the function.
  decltype(&notify_is_initted) isInitted = nullptr;
  decltype(&notify_init) init = nullptr;
  decltype(&notify_get_server_info) serverInfo = nullptr;
  decltype(&notify_notification_new) create = nullptr;
  decltype(&notify_notification_show) show = nullptr;
  decltype(&g_free) free = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  SharedLibrary lib{{"libnotify.so.4"}, "desktop notifications"};
  Notify() {
    lib.Bind(isInitted, "notify_is_initted");
    lib.Bind(init, "notify_init");
    lib.Bind(serverInfo, "notify_get_server_info");
    lib.Bind(create, "notify_notification_new");
    lib.Bind(show, "notify_notification_show");
    lib.Bind(free, "g_free");
    lib.Bind(errorFree, "g_error_free");
    lib.Bind(unref, "g_object_unref");
  }
};

Notify* Library() {
  static Notify n;
  // The function pointers may be used only when Load() has succeeded, so callers get null
  // otherwise and must check for it.
  return n.lib.Load() ? &n : nullptr;
}

// Without a bus address libnotify would try to start a bus of its own: only an existing
// session bus counts.
bool SessionBusPresent() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // The error_code overload makes an unreadable directory count as no bus instead of throwing.
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}
}  // namespace

bool DesktopNotifier::Available(std::string* why) {
  if (!SessionBusPresent()) {
    if (why) *why = "no session bus";
    return false;
  }
  Notify* lib = Library();
  if (!lib) {
    if (why) *why = "the notification library is not installed";
    return false;
  }
  // Initialised once per process; later calls find it already started.
  if (!lib->isInitted() && !lib->init("Pinfish")) {
    if (why) *why = "the notification library could not start";
    return false;
  }
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocolVersion = nullptr;
  // Asking for the server's details needs a reply over the bus, which proves that a service is
  // there and not just the bus.
  if (!lib->serverInfo(&name, &vendor, &version, &protocolVersion)) {
    if (why) *why = "no notification service on the session bus";
    return false;
  }
  // The four strings belong to the caller and come from glib's allocator, so g_free must release
  // them.
  lib->free(name);
  lib->free(vendor);
  lib->free(version);
  lib->free(protocolVersion);
  return true;
}

bool DesktopNotifier::Show(const std::string& title, const std::string& message, std::string* why) {
  Notify* lib = Library();
  if (!lib) {
    if (why) *why = "the notification library is not installed";
    return false;
  }
  NotifyNotification* n = lib->create(title.c_str(), message.c_str(), nullptr);
  GError* error = nullptr;
  bool shown = lib->show(n, &error);
  // The text is copied into `why` before the error that owns it is freed.
  if (!shown && why) *why = error && error->message ? error->message : "refused";
  if (error) lib->errorFree(error);
  lib->unref(n);
  return shown;
}

}  // namespace pf
