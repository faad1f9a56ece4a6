/*
 * Disables the button on its first press through a listener added in Start, and makes it pressable
 * again on the next enable if ActiveOnEnable is set.
 */
#include "shell/PageBackButton.h"

#include "platform/render/render.h"
#include "services/SoundManager.h"

using namespace pf;

PF_REGISTER_COMPONENT(PageBackButton) {
  t.Field("btn", &PageBackButton::btn);
  t.Field("ActiveOnEnable", &PageBackButton::ActiveOnEnable);
  t.Op("DisableBtn", &PageBackButton::DisableBtn);
}

void PageBackButton::Start() {
  if (!btn) btn = GetComponent<Button>();
  if (!SoundManager::obj || !btn) return;
  Ref<PageBackButton> self = this;
  btn->AddListener([self] {
    if (PageBackButton* b = self.get()) b->DisableBtn();
  });
}

void PageBackButton::OnEnable() {
  // Looked up here as well as in Start, so neither depends on the other having run first.
  if (!btn) btn = GetComponent<Button>();
  if (ActiveOnEnable && btn) btn->SetInteractable(true);
}

void PageBackButton::DisableBtn() {
  if (Button* b = btn.get()) b->SetInteractable(false);
}
