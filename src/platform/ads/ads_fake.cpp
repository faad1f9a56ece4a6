/*
 * Plays the part of an ads backend with no timing of its own: each advert is a record whose state
 * moves only when the game or a test calls in. Loading goes to Loaded or Failed, Show moves Loaded
 * to Showing, and Close or FailShow ends it as Used. The script methods return false when the
 * advert is unknown or in the wrong state, and then raise nothing. Service calls such as Load and
 * Show are also logged as text, which CountCalls searches.
 */
#include "platform/ads/ads_fake.h"

namespace pf {

namespace {
AdEvent Ev(AdEvent::Type t, AdId id, AdFormat f) {
  AdEvent e;
  e.type = t;
  e.ad = id;
  e.format = f;
  return e;
}
}  // namespace

FakeAdsService::Ad* FakeAdsService::Get(AdId id) {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}
const FakeAdsService::Ad* FakeAdsService::Get(AdId id) const {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}

void FakeAdsService::Initialize(std::function<void(bool ok)> done) {
  Record("initialize");
  if (done) RaiseCall([done] { done(true); });
}

AdId FakeAdsService::Load(AdFormat format, const std::string& unitId, AdListener listener) {
  AdId id = next_++;
  ads_[id] = Ad{format, unitId, std::move(listener)};
  Record(std::string("load ") + AdFormatName(format) + " " + unitId);
  // In an automatic mode the load resolves before the id is returned. With main-thread events off,
  // the listener therefore hears the result before the caller has the id, and must take it from
  // the event.
  Resolve(id, ads_[id]);
  return id;
}

// In Manual mode neither branch runs, and the advert stays Loading until the test settles it.
void FakeAdsService::Resolve(AdId id, Ad& ad) {
  if (auto_ == AutoLoad::Fill) CompleteLoad(id);
  else if (auto_ == AutoLoad::NoFill) FailLoad(id);
  (void)ad;
}

bool FakeAdsService::CanShow(AdId id) const {
  const Ad* a = Get(id);
  return a && a->format != AdFormat::Banner && a->state == State::Loaded;
}

void FakeAdsService::Show(AdId id) {
  Ad* a = Get(id);
  Record("show " + std::to_string(id));
  if (!a || a->format == AdFormat::Banner) return;
  // Showing an advert a second time also lands here; it gets FailedToShow but stays in its current
  // state.
  if (a->state != State::Loaded) {
    AdEvent e = Ev(AdEvent::Type::FailedToShow, id, a->format);
    e.message = "the advert is not ready";
    Raise(a->listener, e);
    return;
  }
  a->state = State::Showing;
  Raise(a->listener, Ev(AdEvent::Type::Opened, id, a->format));
  Raise(a->listener, Ev(AdEvent::Type::Impression, id, a->format));
}

void FakeAdsService::Destroy(AdId id) {
  Record("destroy " + std::to_string(id));
  ads_.erase(id);
}

AdId FakeAdsService::CreateBanner(const std::string& unitId, BannerSize size, AdAnchor anchor, AdListener listener) {
  AdId id = next_++;
  ads_[id] = Ad{AdFormat::Banner, unitId, std::move(listener)};
  Record("create banner " + unitId + " size " + std::to_string(static_cast<int>(size)) + " anchor " +
         std::to_string(static_cast<int>(anchor)));
  return id;
}

void FakeAdsService::LoadBanner(AdId id) {
  Ad* a = Get(id);
  Record("load banner " + std::to_string(id));
  if (!a) return;
  // Back to Loading even after an earlier result, so a view can be loaded repeatedly and
  // CompleteLoad or FailLoad works again.
  a->state = State::Loading;
  Resolve(id, *a);
}

void FakeAdsService::ShowBanner(AdId id) {
  Record("show banner " + std::to_string(id));
  if (Ad* a = Get(id)) a->visible = true;
}

void FakeAdsService::HideBanner(AdId id) {
  Record("hide banner " + std::to_string(id));
  if (Ad* a = Get(id)) a->visible = false;
}

void FakeAdsService::DestroyBanner(AdId id) {
  Record("destroy banner " + std::to_string(id));
  ads_.erase(id);
}

bool FakeAdsService::IsBannerVisible(AdId id) const {
  const Ad* a = Get(id);
  return a && a->format == AdFormat::Banner && a->state == State::Loaded && a->visible;
}

void FakeAdsService::OpenInspector() { Record("inspector"); }

bool FakeAdsService::CompleteLoad(AdId id) {
  Ad* a = Get(id);
  if (!a || a->state != State::Loading) return false;
  a->state = State::Loaded;
  Raise(a->listener, Ev(AdEvent::Type::Loaded, id, a->format));
  return true;
}

bool FakeAdsService::FailLoad(AdId id, const std::string& message) {
  Ad* a = Get(id);
  if (!a || a->state != State::Loading) return false;
  a->state = State::Failed;
  AdEvent e = Ev(AdEvent::Type::FailedToLoad, id, a->format);
  e.message = message;
  Raise(a->listener, e);
  return true;
}

// Leaves the advert Showing, so a test can grant the reward and then call Close, or close without
// granting it.
bool FakeAdsService::EarnReward(AdId id, double amount, const std::string& type) {
  Ad* a = Get(id);
  if (!a || a->state != State::Showing) return false;
  if (a->format != AdFormat::Rewarded && a->format != AdFormat::RewardedInterstitial) return false;
  AdEvent e = Ev(AdEvent::Type::EarnedReward, id, a->format);
  e.rewardAmount = amount;
  e.rewardType = type;
  Raise(a->listener, e);
  return true;
}

bool FakeAdsService::Close(AdId id) {
  Ad* a = Get(id);
  if (!a || a->state != State::Showing) return false;
  a->state = State::Used;
  Raise(a->listener, Ev(AdEvent::Type::Closed, id, a->format));
  return true;
}

bool FakeAdsService::FailShow(AdId id, const std::string& message) {
  Ad* a = Get(id);
  if (!a || a->state != State::Showing) return false;
  a->state = State::Used;
  AdEvent e = Ev(AdEvent::Type::FailedToShow, id, a->format);
  e.message = message;
  Raise(a->listener, e);
  return true;
}

// Needs only an existing advert, whatever its state, and changes nothing in it.
bool FakeAdsService::Click(AdId id) {
  Ad* a = Get(id);
  if (!a) return false;
  Raise(a->listener, Ev(AdEvent::Type::Click, id, a->format));
  return true;
}

AdId FakeAdsService::Latest(AdFormat format) const {
  AdId best = 0;
  // The map runs in rising id order and ids are handed out in rising order, so the last match is
  // the newest. Failed and used adverts count until destroyed.
  for (const auto& [id, a] : ads_)
    if (a.format == format) best = id;
  return best;
}

bool FakeAdsService::IsLoading(AdId id) const {
  const Ad* a = Get(id);
  return a && a->state == State::Loading;
}

bool FakeAdsService::IsShowing(AdId id) const {
  const Ad* a = Get(id);
  return a && a->state == State::Showing;
}

int FakeAdsService::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const auto& c : calls_)
    if (c.rfind(prefix, 0) == 0) ++n;
  return n;
}

}  // namespace pf
