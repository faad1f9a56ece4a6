/*
 * Carries advert events from a service to its listeners and owns the one service the game uses.
 * Backends call Raise, which either runs the listener at once or queues the call; the frame hook
 * then ticks the service and empties the queue. Ads() installs the house service when the slot is
 * still empty, so a replacement can be installed before or after first use.
 */
#include "platform/ads/ads.h"

#include "platform/ads/ads_house.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace pf {

const char* AdEventName(AdEvent::Type t) {
  switch (t) {
    case AdEvent::Type::Loaded: return "loaded";
    case AdEvent::Type::FailedToLoad: return "failed to load";
    case AdEvent::Type::Opened: return "opened";
    case AdEvent::Type::Closed: return "closed";
    case AdEvent::Type::FailedToShow: return "failed to show";
    case AdEvent::Type::Impression: return "impression";
    case AdEvent::Type::Click: return "click";
    case AdEvent::Type::Paid: return "paid";
    case AdEvent::Type::EarnedReward: return "earned reward";
  }
  return "?";
}

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewarded interstitial";
    case AdFormat::AppOpen: return "app open";
    case AdFormat::Banner: return "banner";
  }
  return "?";
}

AdsService::~AdsService() = default;

void AdsService::Raise(const AdListener& listener, AdEvent e) {
  if (!listener) return;
  // The queued call owns a copy of the listener, so an event still arrives after its advert has
  // been destroyed.
  AdListener l = listener;
  RaiseCall([l, e] { l(e); });
}

void AdsService::RaiseCall(std::function<void()> fn) {
  if (!mainThread_) {
    fn();
    return;
  }
  queue_.push_back(std::move(fn));
}

void AdsService::DeliverEvents() {
  std::vector<std::function<void()>> batch;
  // Swapping leaves queue_ empty, so listeners can raise new events without disturbing this loop.
  batch.swap(queue_);
  for (auto& fn : batch) {
    // A listener's fault must not take the frame down with it.
    try {
      fn();
    } catch (const std::exception& ex) {
      LogError(std::string("ads listener failed: ") + ex.what());
    } catch (...) {
      LogError("ads listener failed");
    }
  }
}

namespace {
std::unique_ptr<AdsService>& Slot() {
  // The slot is never deleted, so no service destructor runs during static teardown.
  static std::unique_ptr<AdsService>* s = new std::unique_ptr<AdsService>;
  return *s;
}
}  // namespace

class AdsFrameHook : public EngineService {
 public:
  void AfterUpdate(float) override {
    AdsService* s = Slot().get();
    if (!s) return;
    // Ticking first lets events raised by the tick go out in the same frame.
    s->Tick(Time().unscaledDeltaTime);
    s->DeliverEvents();
  }
};

void InstallAds(std::unique_ptr<AdsService> service) {
  static AdsFrameHook* hook = new AdsFrameHook;
  Engine::Get().AddService(hook);
  Slot() = std::move(service);
}

AdsService& Ads() {
  if (!Slot()) InstallAds(std::make_unique<HouseAdsService>(HouseAdsService::ConfigFromEnvironment()));
  return *Slot();
}

}  // namespace pf
