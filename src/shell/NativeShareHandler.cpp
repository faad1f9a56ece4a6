/*
 * Makes the system share sheet available to the rest of the game. Awake registers an opener with
 * AdManager, and a share then runs through NativeShareLink, which fetches the current store link
 * on each call. ShareApp falls back to AdManager when no handler is alive.
 */
#include "shell/NativeShareHandler.h"

#include "ads/AdManager.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"
#include "platform/os/share.h"

using namespace pf;

NativeShareHandler* NativeShareHandler::Instance = nullptr;
static RunStatic r1(NativeShareHandler::Instance);

PF_REGISTER_COMPONENT(NativeShareHandler) { t.Op("NativeShareLink", &NativeShareHandler::NativeShareLink); }

void NativeShareHandler::Awake() {
  Instance = this;
  // The lambda looks Instance up when called, so after OnDestroy it answers false rather than
  // using a destroyed handler.
  AdManager::NativeShareOpener = [] {
    if (!Instance) return false;
    Instance->NativeShareLink();
    return true;
  };
}

void NativeShareHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string NativeShareHandler::ShareText(const std::string& url) { return AdManager::ShareText(url); }

void NativeShareHandler::NativeShareLink() {
  appUrl = AdManager::StoreLink();
  if (ShareSheet::Share(OS::Get().ProductName(), ShareText(appUrl))) AdManager::ShareToast();
}

void NativeShareHandler::ShareApp() {
  if (Instance) {
    Instance->NativeShareLink();
    return;
  }
  AdManager::ShareStoreLink();
}
