#include "shell/ToastHandler.h"

#include "ads/AdManager.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"

using namespace pf;

ToastHandler* ToastHandler::Instance = nullptr;
static RunStatic r1(ToastHandler::Instance);

PF_REGISTER_COMPONENT(ToastHandler) {
  t.Field("ToastTxt", &ToastHandler::ToastTxt);
  t.Field("showSeconds", &ToastHandler::showSeconds);
  t.Op("ShowToast", &ToastHandler::ShowToast);
  t.Op("HideToast", &ToastHandler::HideToast);
}

void ToastHandler::Awake() {
  Instance = this;
  // The director outlives scenes; its toasts go to the strip of the scene on screen.
  AdManager::ToastShower = [](const std::string& msg) {
    if (Instance) Instance->ShowToast(msg);
  };
  AdManager::ToastStripReady = [] { return Instance != nullptr; };
  gameObject()->SetActive(false);
}

void ToastHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ToastHandler::ShowToast(std::string msg) {
  if (Text* t = ToastTxt.get()) t->text = msg;
  // Off and on again restarts the entry animation even over a toast still showing.
  gameObject()->SetActive(false);
  gameObject()->SetActive(true);
  CancelInvoke("HideToast");
  InvokeRealtime("HideToast", showSeconds, [this] { HideToast(); });
}

void ToastHandler::HideToast() { gameObject()->SetActive(false); }
