#pragma once
// How both advert controllers (GoogleAdMobController and its single-unit twin) start: the
// newest controller takes over as the one instance and lives across scenes, and at Start the
// ads service starts and every format is requested once.
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace AdMobSetUp {

template <class C>
void TakeOver(C& self, C*& instance) {
  if (instance && instance != &self) pf::Destroy(instance->gameObject());
  instance = &self;
  pf::engine().DontDestroyOnLoad(self.gameObject());
}

template <class C>
void StartAndRequestAll(C& c) {
  pf::Ads().SetEventsOnMainThread(true);
  pf::Ads().Initialize([](bool ok) { pf::LogInfo(std::string("ads service initialised: ") + (ok ? "ok" : "failed")); });
  c.LoadAppOpenAd();
  c.Right_Request_Banners();
  c.Request_RewardedAds();
  c.Request_Interstitials();
}

}  // namespace AdMobSetUp
