#include "shell/LoadingAnim.h"

#include "platform/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(LoadingAnim) {
  t.Field("str", &LoadingAnim::str);
  t.Field("loadingCanvas", &LoadingAnim::loadingCanvas);
  t.Field("progressBar", &LoadingAnim::progressBar);
  t.Field("LoadingText", &LoadingAnim::LoadingText);
}

void LoadingAnim::OnEnable() {
  Text* label = LoadingText.get();
  if (!label) label = gameObject()->GetComponentInChildren<Text>(true);
  if (label) label->text.clear();
}
