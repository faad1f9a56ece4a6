/*
 * Follows the rating state with one button. Start reads the stored IsRated mark and either
 * disables the button or gives it a click action, while a RatePage listener, held from enable to
 * disable, turns it off as soon as a rating succeeds.
 */
#include "shell/RateBtnHandler.h"

#include "ads/AdManager.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "shell/RatePage.h"

using namespace pf;

PF_REGISTER_COMPONENT(RateBtnHandler) {}

void RateBtnHandler::OnEnable() {
  // Zero means not registered; RatePage hands out tokens from 1, so a real one is never mistaken
  // for it.
  if (token_) return;
  Ref<RateBtnHandler> self = this;
  token_ = RatePage::AddRateSuccessListener([self] {
    if (RateBtnHandler* h = self.get()) h->Disable();
  });
}

void RateBtnHandler::OnDisable() {
  if (token_) RatePage::RemoveRateSuccessListener(token_);
  token_ = 0;
}

void RateBtnHandler::Start() {
  Button* b = GetComponent<Button>();
  if (!b) return;
  if (Settings().GetString("IsRated", "false") == "true") {
    b->SetInteractable(false);
    return;
  }
  b->SetInteractable(true);
  b->AddListener([] {
    if (AdManager::instance) AdManager::instance->ShowRatePopUp();
    else if (RatePage::instance) RatePage::instance->Open();  // the menu opened on its own
  });
}

void RateBtnHandler::Disable() {
  if (Button* b = GetComponent<Button>()) b->SetInteractable(false);
}
