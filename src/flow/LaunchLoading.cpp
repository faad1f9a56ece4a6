/*
 * Update moves the bar by frame time, so the frame rate does not change how long it takes;
 * OpenToSetLevel leaves for the level-setting scene without waiting for the bar.
 */
#include "flow/LaunchLoading.h"

#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(LaunchLoading) {
  t.Field("loadingBar", &LaunchLoading::loadingBar);
  t.Op("OpenToSetLevel", &LaunchLoading::OpenToSetLevel);
}

void LaunchLoading::Awake() {
  if (Image* bar = loadingBar.get()) bar->fillAmount = 0;
}

void LaunchLoading::Update() {
  Image* bar = loadingBar.get();
  if (!bar || stopLoading) return;
  bar->fillAmount += 0.2f * Time().deltaTime;
  if (bar->fillAmount >= 1) {
    bar->fillAmount = 1;
    engine().LoadScene("MainGame_New");
    // The bar stays at 1, so without this flag each later frame would request the scene again.
    stopLoading = true;
  }
}

void LaunchLoading::OpenToSetLevel() { engine().LoadScene("SetLevel"); }
