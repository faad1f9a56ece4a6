/*
 * Turns elapsed time into a count of shown letters, which OnEnable sets back to zero.
 */
#include "shell/LoadingAnim.h"

#include <algorithm>

#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(LoadingAnim) {
  t.Field("str", &LoadingAnim::str);
  t.Field("loadingCanvas", &LoadingAnim::loadingCanvas);
  t.Field("progressBar", &LoadingAnim::progressBar);
  t.Field("LoadingText", &LoadingAnim::LoadingText);
  t.Field("letterSeconds", &LoadingAnim::letterSeconds);
}

Text* LoadingAnim::Label() {
  // Looked up on first use and then kept; while no label is found, the next call searches again.
  if (!LoadingText) LoadingText = gameObject()->GetComponentInChildren<Text>(true);
  return LoadingText.get();
}

void LoadingAnim::OnEnable() {
  clock_ = 0;
  shown_ = 0;
  if (Text* label = Label()) label->text.clear();
}

void LoadingAnim::Update() {
  Text* label = Label();
  // A letterSeconds of zero or less would keep the loop below from ending.
  if (!label || str.empty() || letterSeconds <= 0) return;
  clock_ += Time().unscaledDeltaTime;
  // A long frame can cover several letters: at 0.12 s each, 0.3 s adds two and carries 0.06 s
  // over.
  while (clock_ >= letterSeconds) {
    clock_ -= letterSeconds;
    // A short rest with the whole word shown, then it starts again.
    shown_ = shown_ >= str.size() + 3 ? 0 : shown_ + 1;
  }
  // The counter runs three past the length for the rest, up to 13 for ten letters, so it is capped
  // here.
  label->text = str.substr(0, std::min(shown_, str.size()));
}
