/*
 * Loads the scene named on the button after setting the start page to 0 and the time scale to 1;
 * an empty name is logged instead.
 */
#include "ui/LoadSceneOnClick.h"

#include "platform/core/log.h"
#include "ui/UIHandlerBase.h"

using namespace pf;

PF_REGISTER_COMPONENT(LoadSceneOnClick) {
  t.Field("sceneName", &LoadSceneOnClick::sceneName);
  t.Op("Load", &LoadSceneOnClick::Load);
}

void LoadSceneOnClick::Load() {
  if (sceneName.empty()) {
    LogError("LoadSceneOnClick on " + gameObject()->name + ": no scene named");
    return;
  }
  UIHandlerBase::StartPageIndex = 0;
  Time().timeScale = 1;
  engine().LoadScene(sceneName);
}
