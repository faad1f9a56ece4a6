#include "economy/CoinsStatus.h"

#include <string>

#include "services/StoreManager.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(CoinsStatus) {
  t.Field("txt", &CoinsStatus::txt);
  t.Op("updateCoins", &CoinsStatus::updateCoins);
  t.Op("Disable", &CoinsStatus::Disable);
}

void CoinsStatus::OnEnable() {
  // One registration per label: enabling again does not add a second handler.
  if (token_ == 0) {
    Ref<CoinsStatus> self = this;
    token_ = StoreManager::coinsUpdatedEvent.Add([self] {
      if (CoinsStatus* c = self.get()) c->updateCoins();
    });
  }
  if (!txt) txt = gameObject()->GetComponentInChildren<Text>(true);
  updateCoins();
}

void CoinsStatus::updateCoins() {
  if (Text* t = txt.get()) t->text = std::to_string(StoreManager::GetCoins());
}

void CoinsStatus::Disable() {
  StoreManager::coinsUpdatedEvent.Remove(token_);
  token_ = 0;
}

// The wallet outlives scenes; a label that dies must not leave its handler behind.
void CoinsStatus::OnDestroy() { Disable(); }
