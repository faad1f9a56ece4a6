#pragma once
// Reward videos asked for by the gift and offer pages. The ad controller calls back only when
// the reward is earned; the grant runs only while the page that asked still exists, so a page
// left during its video pays nothing twice and touches nothing dead.
#include <functional>

#include "ads/GoogleAdMobController_Single.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

// Asks for a video; `grant(page)` runs once when the reward is earned and `page` still lives.
// Returns false (and asks for nothing) when no video is ready.
template <class Page>
bool AskRewardVideo(Page* page, std::function<void(Page&)> grant) {
  GoogleAdMobController_Single* ads = GoogleAdMobController_Single::instance;
  if (!ads || !ads->IsRewardedAdReady()) {
    pf::LogInfo("reward video not ready");
    return false;
  }
  pf::Ref<Page> self = page;
  ads->ShowRewardedAd([self, grant](bool rewarded) {
    if (Page* p = self.get(); p && rewarded) grant(*p);
  });
  return true;
}

// Whether a reward video is still playing for someone.
inline bool RewardVideoOnScreen() {
  GoogleAdMobController_Single* ads = GoogleAdMobController_Single::instance;
  return ads && ads->IsRewardVideoOnScreen();
}
