/*
 * Switches full screen off and, a second later, on again, unless a stored flag says this was done.
 */
#include "shell/FullScreenController.h"

#include "platform/os/os.h"
#include "platform/store/settings.h"

using namespace pf;

PF_REGISTER_COMPONENT(FullScreenController) { t.Op("ShowFullScreen", &FullScreenController::ShowFullScreen); }

void FullScreenController::Awake() {
  if (Settings().GetInt("EnableFullScreen", 0) != 0) return;
  OS::Get().SetFullScreen(false);
  Invoke("ShowFullScreen", 1.0, [this] { ShowFullScreen(); });
}

void FullScreenController::ShowFullScreen() {
  OS::Get().SetFullScreen(true);
  // Stored only at this point, so a run that ends within the first second goes through the
  // sequence again.
  Settings().SetInt("EnableFullScreen", 1);
}
