#include "shell/NativeShareHandler.h"

#include "ads/AdManager.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"
#include "platform/os/share.h"
#include "shell/ToastHandler.h"

using namespace pf;

NativeShareHandler* NativeShareHandler::Instance = nullptr;
static RunStatic r1(NativeShareHandler::Instance);

PF_REGISTER_COMPONENT(NativeShareHandler) { t.Op("NativeShareLink", &NativeShareHandler::NativeShareLink); }

void NativeShareHandler::Awake() { Instance = this; }

void NativeShareHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string NativeShareHandler::ShareText(const std::string& url) { return "All New Exciting Game\n" + url; }

void NativeShareHandler::NativeShareLink() {
  appUrl = AdManager::StoreLink();
  if (ShareSheet::Share(OS::Get().ProductName(), ShareText(appUrl))) Toast();
}

void NativeShareHandler::ShareApp() {
  if (Instance) {
    Instance->NativeShareLink();
    return;
  }
  if (ShareSheet::Share(OS::Get().ProductName(), ShareText(AdManager::StoreLink()))) Toast();
}

// The desktop's share sheet is the clipboard: the player is told where the link went.
void NativeShareHandler::Toast() {
  const char* msg = "Link copied: paste it anywhere to share Pinfish";
  if (AdManager::instance) AdManager::instance->ShowToast(msg);
  else if (ToastHandler::Instance) ToastHandler::Instance->ShowToast(msg);
}
