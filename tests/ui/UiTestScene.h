#pragma once
// Shared fixture for the page tests: a fresh engine, an in-memory settings
// store, the tween clock and a scripted ads service.
#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "flow/GameManager.h"
#include "platform/ads/ads_fake.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "services/SoundManager.h"
#include "ui/UIHandlerBase.h"
#include "support/TestSupport.h"

class UiTestScene : public pf::test::SceneTest {
 protected:
  pf::FakeAdsService* ads = nullptr;

  void SetUp() override {
    SceneTest::SetUp();
    pf::InstallTweens();
    auto f = std::make_unique<pf::FakeAdsService>();
    ads = f.get();
    pf::InstallAds(std::move(f));
  }
  // An inactive object, so components can be set up before their Awake.
  static pf::GameObject* Make(const std::string& name, pf::GameObject* parent = nullptr, bool active = false) {
    pf::GameObject* o = pf::engine().CreateObject(name, parent);
    o->SetActive(active);
    return o;
  }
  // The two long-lived advertising objects, as the start-up scene makes them.
  GoogleAdMobController_Single* MakeAdObjects() {
    pf::GameObject* a = Make("AdManager");
    a->AddComponent<AdManager>();
    a->SetActive(true);
    pf::GameObject* g = Make("AdController");
    auto* c = g->AddComponent<GoogleAdMobController_Single>();
    c->interstitialAd_ID = "unit/interstitial";
    c->_rewarded_VideoAd_ID = "unit/rewarded";
    c->Right_bannerAd_ID = "unit/banner";
    c->appOpenAd_ID = "unit/appopen";
    g->SetActive(true);
    pf::engine().Frame(1.0f / 60);  // Start: the first requests go out
    return c;
  }
};
