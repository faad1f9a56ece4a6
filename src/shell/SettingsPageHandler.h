#pragma once
// Opens and closes the settings page.
#include "platform/core/engine.h"

class SettingsPageHandler : public pf::Component {
 public:
  pf::Ref<pf::GameObject> MainObj;

  static SettingsPageHandler* Instance;

  void Awake() override;
  void OnDestroy() override;
  void Open();
  void Close();
  void BackBtnClick();
};
