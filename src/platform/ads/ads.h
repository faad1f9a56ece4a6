#pragma once
// platform/ads: the mobile-ads service, its house-advert backend and the fake the tests drive.
//
// The mobile-ads service the ad controller talks to. Shaped like a phone ads
// SDK: full-screen adverts (interstitial, rewarded, rewarded interstitial,
// app-open) are loaded by unit id, asked whether they can be shown, shown and
// destroyed; banner views are created for a unit, size and anchor and loaded,
// shown, hidden and destroyed. Everything that happens is reported as an event
// to the listener given when the advert or view was made.
//
// Events are queued and handed out from the engine frame (after Update, with
// the other services) when SetEventsOnMainThread(true) — the way the game asks
// for them — so listeners run between frames like any other game code. With
// the option off they are handed out at the moment they happen, possibly inside
// the service call that caused them.
//
// Implementations: HouseAdsService (ads_house.h, the desktop's own adverts
// drawn on a top canvas) and FakeAdsService (ads_fake.h, scripted by tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {

enum class AdFormat { Interstitial = 0, Rewarded = 1, RewardedInterstitial = 2, AppOpen = 3, Banner = 4 };
enum class BannerSize { Banner = 0, MediumRectangle = 1 };  // 320x50, 300x250
enum class AdAnchor { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// Handle of a full-screen advert or a banner view; 0 is none.
using AdId = uint64_t;

struct AdEvent {
  enum class Type { Loaded, FailedToLoad, Opened, Closed, FailedToShow, Impression, Click, Paid, EarnedReward };
  Type type = Type::Loaded;
  AdId ad = 0;
  AdFormat format = AdFormat::Interstitial;
  std::string message;        // FailedToLoad / FailedToShow
  std::string currency;       // Paid
  int64_t valueMicros = 0;    // Paid
  std::string rewardType;     // EarnedReward
  double rewardAmount = 0;    // EarnedReward
};
const char* AdEventName(AdEvent::Type t);
const char* AdFormatName(AdFormat f);

using AdListener = std::function<void(const AdEvent&)>;

class AdsService {
 public:
  virtual ~AdsService();

  // `done` hears whether the service is ready (delivered like an event).
  virtual void Initialize(std::function<void(bool ok)> done) = 0;
  void SetEventsOnMainThread(bool on) { mainThread_ = on; }
  bool EventsOnMainThread() const { return mainThread_; }

  // Full-screen adverts. Load returns the new advert's id at once; its listener then
  // hears Loaded or FailedToLoad, and later the advert's show events. A failed advert
  // stays unusable (CanShow false) until destroyed.
  virtual AdId Load(AdFormat format, const std::string& unitId, AdListener listener) = 0;
  virtual bool CanShow(AdId ad) const = 0;
  // Rewarded kinds raise EarnedReward when the player has watched enough. Showing an
  // advert that cannot be shown raises FailedToShow.
  virtual void Show(AdId ad) = 0;
  virtual void Destroy(AdId ad) = 0;

  // Banner views: created hidden-until-loaded; a loaded view is visible unless hidden.
  virtual AdId CreateBanner(const std::string& unitId, BannerSize size, AdAnchor anchor, AdListener listener) = 0;
  virtual void LoadBanner(AdId view) = 0;
  virtual void ShowBanner(AdId view) = 0;
  virtual void HideBanner(AdId view) = 0;
  virtual void DestroyBanner(AdId view) = 0;
  virtual bool IsBannerVisible(AdId view) const = 0;

  // The service's diagnostic screen (a log line on the desktop).
  virtual void OpenInspector() = 0;

  // Hands queued events to their listeners; the engine frame calls it. Events raised by
  // listeners meanwhile wait for the next call.
  void DeliverEvents();
  size_t PendingEvents() const { return queue_.size(); }

 protected:
  // Queues (or, with the option off, delivers now) one event for `listener`.
  void Raise(const AdListener& listener, AdEvent e);
  void RaiseCall(std::function<void()> fn);
  // Called once per engine frame before delivery, with real seconds (adverts run while paused).
  virtual void Tick(float /*unscaledDt*/) {}

 private:
  friend class AdsFrameHook;
  bool mainThread_ = false;
  std::vector<std::function<void()>> queue_;
};

// The service the game uses. Until one is installed, a HouseAdsService configured from
// the environment and settings is made on first use.
AdsService& Ads();
// Replaces the service (tests install a FakeAdsService); hooks it into the engine frame.
void InstallAds(std::unique_ptr<AdsService> service);

}  // namespace pf
