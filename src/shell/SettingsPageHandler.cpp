/*
 * Shows and hides the settings page held in MainObj, which Awake hides at the start. Close hides
 * it at once, while BackBtnClick lets the page animate out if it can.
 */
#include "shell/SettingsPageHandler.h"

#include "platform/core/run_state.h"
#include "shell/UIBase.h"

using namespace pf;

SettingsPageHandler* SettingsPageHandler::Instance = nullptr;
static RunStatic r1(SettingsPageHandler::Instance);

PF_REGISTER_COMPONENT(SettingsPageHandler) {
  t.Field("MainObj", &SettingsPageHandler::MainObj);
  t.Op("Open", &SettingsPageHandler::Open);
  t.Op("Close", &SettingsPageHandler::Close);
  t.Op("BackBtnClick", &SettingsPageHandler::BackBtnClick);
}

void SettingsPageHandler::Awake() {
  Instance = this;
  if (GameObject* m = MainObj.get()) m->SetActive(false);
}

void SettingsPageHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SettingsPageHandler::Open() {
  if (GameObject* m = MainObj.get()) m->SetActive(true);
}

void SettingsPageHandler::Close() {
  if (GameObject* m = MainObj.get()) m->SetActive(false);
}

void SettingsPageHandler::BackBtnClick() {
  GameObject* m = MainObj.get();
  if (!m) return;
  // A page with a UIBase is left to its own exit tween; hiding it here as well would cut that
  // short. Any other page is hidden directly.
  if (UIBase* page = m->GetComponent<UIBase>()) page->TweenOutAllElements();
  else m->SetActive(false);
}
