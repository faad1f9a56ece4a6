#pragma once
// The desktop's own adverts: full-screen adverts and a banner strip for the
// game itself, drawn as scene objects on a canvas above every page. A
// full-screen advert counts down; an interstitial offers its close control when
// the count ends, a rewarded advert can be skipped at any time but grants its
// reward only when watched to the end. Loads take `loadDelay` seconds and are
// filled with probability `fillRate` (seeded, so headless runs repeat).
//
// Configuration: env PINFISH_ADS_FILL_RATE and PINFISH_ADS_LOAD_DELAY, else the
// settings keys "HouseAds.fillRate" and "HouseAds.loadDelay", else the defaults.
// Without network reachability (OS::IsReachable) every load fails.
#include <map>
#include <random>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/object.h"

namespace pf {

class GameObject;

class HouseAdsService : public AdsService {
 public:
  struct Config {
    float fillRate = 1.0f;
    float loadDelay = 1.0f;           // seconds of real time
    float interstitialSeconds = 5.0f; // until the close control appears
    float rewardedSeconds = 15.0f;    // to watch for the reward
    uint32_t seed = 7;
  };
  static Config ConfigFromEnvironment();

  HouseAdsService();
  explicit HouseAdsService(Config config);
  ~HouseAdsService() override;

  void Initialize(std::function<void(bool ok)> done) override;
  AdId Load(AdFormat format, const std::string& unitId, AdListener listener) override;
  bool CanShow(AdId ad) const override;
  void Show(AdId ad) override;
  void Destroy(AdId ad) override;
  AdId CreateBanner(const std::string& unitId, BannerSize size, AdAnchor anchor, AdListener listener) override;
  void LoadBanner(AdId view) override;
  void ShowBanner(AdId view) override;
  void HideBanner(AdId view) override;
  void DestroyBanner(AdId view) override;
  bool IsBannerVisible(AdId view) const override;
  void OpenInspector() override;

  // The player's controls on the overlay (the buttons call these; tests may too).
  void PressClose(AdId ad);
  void PressAdvert(AdId ad);
  // The overlay or banner object of an advert, null when none is on screen.
  GameObject* ViewObject(AdId ad) const;
  const Config& config() const { return config_; }

 protected:
  void Tick(float unscaledDt) override;

 private:
  enum class State { Loading, Loaded, Failed, Showing, Used };
  struct Ad {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    AdListener listener;
    State state = State::Loading;
    float loadLeft = 0;
    bool willFill = true;
    std::string failMessage;
    // Showing
    float left = 0;
    bool earned = false;
    Ref<GameObject> view;
    // Banners
    BannerSize size = BannerSize::Banner;
    AdAnchor anchor = AdAnchor::Bottom;
    bool hidden = false;
    bool returning = false;  // the player followed the banner; Closed comes next frame
  };
  void StartLoad(AdId id, Ad& ad);
  void FinishLoad(AdId id, Ad& ad);
  void BuildOverlay(AdId id, Ad& ad);
  void BuildBanner(AdId id, Ad& ad);
  void UpdateOverlay(Ad& ad);
  void EndShow(AdId id, Ad& ad);
  Ad* Get(AdId id);
  const Ad* Get(AdId id) const;
  AdEvent Ev(AdEvent::Type t, AdId id, const Ad& ad) const;

  Config config_;
  std::mt19937 rng_;
  std::map<AdId, Ad> ads_;
  AdId next_ = 1;
  int creative_ = 0;
};

}  // namespace pf
