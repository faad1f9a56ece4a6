/*
 * Adds one shared static listener to the object's button at Start, provided a sound manager has
 * already published itself by then.
 */
#include "shell/ButtonSound.h"

#include "platform/render/render.h"
#include "services/SoundManager.h"

using namespace pf;

PF_REGISTER_COMPONENT(ButtonSound) {}

void ButtonSound::PlayClick() {
  // Muted effects are the sound manager's own check.
  if (SoundManager* s = SoundManager::obj) s->PlaySource3Clip(0, 0, "");
}

void ButtonSound::Start() {
  if (!SoundManager::obj) return;
  if (Button* b = GetComponent<Button>()) b->AddListener(&ButtonSound::PlayClick);
}
