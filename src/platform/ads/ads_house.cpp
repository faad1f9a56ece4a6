/*
 * Runs the game's own adverts through the same load, show and close steps as an ads SDK, drawing
 * them as canvases. Load and LoadBanner fix the outcome through StartLoad, and Tick counts the
 * delay down until FinishLoad reports it. Show builds the overlay, after which Tick runs its
 * countdown and grants the reward, and the close button ends it. Button callbacks carry the
 * advert's id and look it up again, so a press on a destroyed advert does nothing. The service
 * owns the views and destroys them with the advert or with itself.
 */
#include "platform/ads/ads_house.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"

namespace pf {

namespace {

constexpr int kOverlayOrder = 32000;  // above every page and pop-up
// Lower than kOverlayOrder, so a full-screen advert lies over a banner.
constexpr int kBannerOrder = 31000;

// Title and body text of each advert. BuildOverlay steps through them modulo 3, so that number has
// to change with the number of rows.
const char* kCreatives[][2] = {
    {"Pull the right pin!", "New bowls, new fish: the collection has nine to find."},
    {"Three keys, one chest", "Every third level pays a key. Open the chest for coins."},
    {"Beat the boss", "Every few levels a boss level waits. Keep the lava away!"},
};

// The whole text has to be one finite number: "0.5" is accepted, while "0.5s", "nan", an empty
// string and null are refused. On refusal `out` keeps its value.
bool ParseFloat(const char* text, float& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  float v = std::strtof(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Equal anchors pin a box of the given size to one point of the parent; anchors from 0 to 1 with
// size 0 stretch it over the whole parent.
GameObject* Ui(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos) {
  GameObject* o = engine().CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = size;
  o->transform().SetLocalPosition({pos.x, pos.y, 0});
  return o;
}

Text* AddText(GameObject* o, const std::string& s, int size, Color c) {
  auto* t = o->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  return t;
}

Image* AddShape(GameObject* parent, const char* name, Vec2 pos, Vec2 size, ShapeKind shape, uint32_t rgba,
               uint32_t edge = 0, float edgeWidth = 0) {
  GameObject* o = Ui(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
  auto* img = o->AddComponent<Image>();
  img->shape = shape;
  img->color = Color::FromRGBA(rgba);
  // Three tenths of the shorter side: the 540x50 sand gets a radius of 15.
  img->cornerRadius = std::min(size.x, size.y) * 0.3f;
  if (edgeWidth > 0) {
    img->outlineColor = Color::FromRGBA(edge);
    img->outlineWidth = edgeWidth;
  }
  return img;
}

// The advert's picture in the game's look: a tank held by a pin over a fish in its bowl,
// on the sea floor. Shapes only, so it is sharp at every size.
// Its parts' names start with "Ad": the advert outlives scene loads, and a level looks its
// water and its pins up by name.
void AddAdvertPicture(GameObject* panel) {
  GameObject* pic = Ui("Picture", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {540, 300}, {0, -110});
  AddShape(pic, "AdSand", {0, -125}, {540, 50}, ShapeKind::RoundedRect, 0xecc98cff, 0x5b3c1eff, 3);
  AddShape(pic, "AdWeed1", {-235, -70}, {22, 100}, ShapeKind::Ellipse, 0x2e7d32ff, 0x1b5e20ff, 3);
  AddShape(pic, "AdWeed2", {-205, -80}, {18, 80}, ShapeKind::Ellipse, 0x388e3cff, 0x1b5e20ff, 3);
  AddShape(pic, "AdWeed3", {230, -75}, {22, 90}, ShapeKind::Ellipse, 0x2e7d32ff, 0x1b5e20ff, 3);
  // The tank and its pin.
  AddShape(pic, "AdTankL", {-95, 95}, {14, 110}, ShapeKind::RoundedRect, 0xf2cf94ff, 0x6d4c1fff, 3);
  AddShape(pic, "AdTankR", {55, 95}, {14, 110}, ShapeKind::RoundedRect, 0xf2cf94ff, 0x6d4c1fff, 3);
  // The walls' inner faces are at x -88 and 48, so the water, from -85 to 45, fits between them
  // with 3 units to spare on each side. Its bottom at y 55 sits just above the pin's top at 52;
  // moving one part means moving the others.
  AddShape(pic, "AdWater", {-20, 100}, {130, 90}, ShapeKind::RoundedRect, 0x2a72b8ff, 0x9fd8ffff, 3);
  AddShape(pic, "AdPin", {-5, 45}, {190, 14}, ShapeKind::RoundedRect, 0xe3e8edff, 0x56616cff, 3);
  // The fill has zero alpha, so only the outline shows, as a ring. Its left edge at x 87 overlaps
  // the pin's end at 90, which joins the two.
  AddShape(pic, "AdRing", {105, 45}, {36, 36}, ShapeKind::Circle, 0x00000000, 0xc9d2dbff, 7);
  // The bowl and its fish.
  AddShape(pic, "AdBowl", {-20, -55}, {190, 100}, ShapeKind::RoundedRect, 0xa6ece655, 0xd9f6f2ff, 4);
  AddShape(pic, "AdTail", {-62, -58}, {40, 46}, ShapeKind::Ellipse, 0xffb04aff, 0x00000055, 3);
  AddShape(pic, "AdBody", {-15, -58}, {86, 54}, ShapeKind::Ellipse, 0xff8a24ff, 0x00000066, 3);
  AddShape(pic, "AdEye", {8, -50}, {18, 18}, ShapeKind::Circle, 0xffffffff, 0x263238ff, 3);
  AddShape(pic, "AdPupil", {10, -50}, {8, 8}, ShapeKind::Circle, 0x263238ff);
  AddShape(pic, "AdBubble1", {60, -10}, {16, 16}, ShapeKind::Circle, 0xd9f6f2aa, 0xffffffff, 2);
  AddShape(pic, "AdBubble2", {160, 40}, {22, 22}, ShapeKind::Circle, 0xd9f6f2aa, 0xffffffff, 2);
  AddShape(pic, "AdBubble3", {-180, 60}, {14, 14}, ShapeKind::Circle, 0xd9f6f2aa, 0xffffffff, 2);
}

}  // namespace

// Later sources win: built-in defaults, then the settings store, then the environment. A variable
// that does not parse leaves the earlier value, and the constructor brings the result into range.
HouseAdsService::Config HouseAdsService::ConfigFromEnvironment() {
  Config c;
  float v = 0;
  if (Settings().HasKey("HouseAds.fillRate")) c.fillRate = Settings().GetFloat("HouseAds.fillRate", c.fillRate);
  if (Settings().HasKey("HouseAds.loadDelay")) c.loadDelay = Settings().GetFloat("HouseAds.loadDelay", c.loadDelay);
  if (ParseFloat(std::getenv("PINFISH_ADS_FILL_RATE"), v)) c.fillRate = v;
  if (ParseFloat(std::getenv("PINFISH_ADS_LOAD_DELAY"), v)) c.loadDelay = v;
  return c;
}

HouseAdsService::HouseAdsService(Config config) : config_(config), rng_(config.seed) {
  // The finite check comes first because Clamp would pass NaN through, both its comparisons being
  // false. A fill rate of 1.5 becomes 1, and NaN also becomes 1.
  config_.fillRate = Clamp(std::isfinite(config_.fillRate) ? config_.fillRate : 1.0f, 0, 1);
  config_.loadDelay = Clamp(std::isfinite(config_.loadDelay) ? config_.loadDelay : 1.0f, 0, 600);
}

HouseAdsService::HouseAdsService() : HouseAdsService(Config()) {}

HouseAdsService::~HouseAdsService() {
  // The views' buttons point at this service: they go with it.
  for (auto& [id, a] : ads_)
    if (GameObject* v = a.view.get()) pf::Destroy(v);
}

HouseAdsService::Ad* HouseAdsService::Get(AdId id) {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}
const HouseAdsService::Ad* HouseAdsService::Get(AdId id) const {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}

AdEvent HouseAdsService::Ev(AdEvent::Type t, AdId id, const Ad& ad) const {
  AdEvent e;
  e.type = t;
  e.ad = id;
  e.format = ad.format;
  return e;
}

void HouseAdsService::Initialize(std::function<void(bool ok)> done) {
  LogInfo("house ads ready: fill rate " + std::to_string(config_.fillRate) + ", load delay " +
          std::to_string(config_.loadDelay) + " s");
  if (done) RaiseCall([done] { done(true); });
}

void HouseAdsService::StartLoad(AdId, Ad& ad) {
  ad.state = State::Loading;
  ad.loadLeft = config_.loadDelay;
  // Decided now, so the outcome does not depend on when frames fall.
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  // Rolled before the other checks, so a load that fails for its unit id or the network still uses
  // up its turn in the random sequence.
  float roll = d(rng_);
  ad.failMessage.clear();
  // The first reason that applies is the one reported. With a fill rate of 0.25, a roll of 0.2
  // fills and a roll of 0.25 gives "no fill"; a rate of 0 never fills.
  if (ad.unit.empty()) ad.failMessage = "no ad unit id";
  else if (!OS::Get().IsReachable()) ad.failMessage = "network unreachable";
  else if (roll >= config_.fillRate) ad.failMessage = "no fill";
  ad.willFill = ad.failMessage.empty();
}

AdId HouseAdsService::Load(AdFormat format, const std::string& unitId, AdListener listener) {
  AdId id = next_++;
  Ad& ad = ads_[id];
  ad.format = format;
  ad.unit = unitId;
  ad.listener = std::move(listener);
  StartLoad(id, ad);
  // With no delay the load finishes inside this call. With main-thread events off, the listener
  // then runs before the caller has the returned id.
  if (ad.loadLeft <= 0) FinishLoad(id, ad);
  return id;
}

void HouseAdsService::FinishLoad(AdId id, Ad& ad) {
  if (ad.willFill) {
    ad.state = State::Loaded;
    // Built before Loaded is raised, so a listener called at once already finds the banner's view.
    if (ad.format == AdFormat::Banner) BuildBanner(id, ad);
    Raise(ad.listener, Ev(AdEvent::Type::Loaded, id, ad));
  } else {
    ad.state = State::Failed;
    AdEvent e = Ev(AdEvent::Type::FailedToLoad, id, ad);
    e.message = ad.failMessage;
    Raise(ad.listener, e);
  }
}

bool HouseAdsService::CanShow(AdId id) const {
  const Ad* a = Get(id);
  return a && a->format != AdFormat::Banner && a->state == State::Loaded;
}

void HouseAdsService::Show(AdId id) {
  Ad* a = Get(id);
  if (!a || a->format == AdFormat::Banner) return;
  if (a->state != State::Loaded) {
    AdEvent e = Ev(AdEvent::Type::FailedToShow, id, *a);
    e.message = "the advert is not ready";
    Raise(a->listener, e);
    return;
  }
  // Only a Loaded advert gets here, and it ends as Used, so each full-screen advert can be shown
  // once; another show needs a new Load.
  a->state = State::Showing;
  bool rewarded = a->format == AdFormat::Rewarded || a->format == AdFormat::RewardedInterstitial;
  a->left = rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
  a->earned = false;
  BuildOverlay(id, *a);
  Raise(a->listener, Ev(AdEvent::Type::Opened, id, *a));
  Raise(a->listener, Ev(AdEvent::Type::Impression, id, *a));
  AdEvent paid = Ev(AdEvent::Type::Paid, id, *a);
  paid.currency = "USD";  // the game's own advert earns nothing
  Raise(a->listener, paid);
}

// Builds the full-screen view under a root that survives scene loads. UpdateOverlay finds
// "Panel/Countdown" and "Close" by these names, so renaming either object here means changing it
// there too.
void HouseAdsService::BuildOverlay(AdId id, Ad& ad) {
  GameObject* root = engine().CreateObject("HouseAd");
  engine().DontDestroyOnLoad(root);
  auto* overlay = root->AddComponent<Canvas>();
  overlay->sortingOrder = kOverlayOrder;
  overlay->fullWindow = true;  // a full-screen advert covers the banner too
  auto* rt = root->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  // A full-screen backdrop button swallows every press meant for the game below.
  GameObject* back = Ui("Backdrop", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  back->AddComponent<Image>()->color = Color(0.02f, 0.05f, 0.08f, 0.92f);
  back->AddComponent<Button>();

  const auto& c = kCreatives[creative_++ % 3];
  GameObject* panel = Ui("Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 760}, {0, 40});
  auto* img = panel->AddComponent<Image>();
  img->shape = ShapeKind::RoundedRect;
  img->cornerRadius = 28;
  img->color = Color::FromRGBA(0x2f8fa3ff);
  img->outlineColor = Color(1, 1, 1, 0.9f);
  img->outlineWidth = 4;
  auto* click = panel->AddComponent<Button>();
  click->AddListener([this, id] { PressAdvert(id); });
  AddText(Ui("Label", panel, {0.5f, 1}, {0.5f, 1}, {560, 60}, {0, -50}), "ADVERT", 28, Color(1, 1, 1, 0.7f));
  AddText(Ui("Title", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 120}, {0, 210}), c[0], 52, Color(1, 1, 1, 1));
  AddText(Ui("Body", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {540, 120}, {0, 90}), c[1], 32, Color(1, 1, 1, 1))->bold = false;
  AddAdvertPicture(panel);
  AddText(Ui("Countdown", panel, {0.5f, 0}, {0.5f, 0}, {560, 80}, {0, 80}), "", 36, Color::FromRGBA(0xffe066ff));

  GameObject* close = Ui("Close", root, {1, 1}, {1, 1}, {110, 110}, {-80, -80});
  auto* ci = close->AddComponent<Image>();
  ci->shape = ShapeKind::Circle;
  ci->color = Color(0, 0, 0, 0.75f);
  ci->outlineColor = Color(1, 1, 1, 1);
  ci->outlineWidth = 3;
  close->AddComponent<Button>()->AddListener([this, id] { PressClose(id); });
  AddText(Ui("X", close, {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 110}, {0, 0}), "X", 48, Color(1, 1, 1, 1));
  // Set before UpdateOverlay, which returns at once without a view; that call fills in the
  // countdown text and decides whether the close button shows from the first frame.
  ad.view = root;
  UpdateOverlay(ad);
}

void HouseAdsService::UpdateOverlay(Ad& ad) {
  GameObject* root = ad.view.get();
  if (!root) return;
  bool rewarded = ad.format == AdFormat::Rewarded || ad.format == AdFormat::RewardedInterstitial;
  // Rounded up, so 4.2 seconds left reads as 5 and the last fraction reads as 1, not 0.
  int secs = static_cast<int>(std::ceil(ad.left > 0 ? ad.left : 0));
  if (GameObject* cd = root->transform().Find("Panel/Countdown"))
    if (Text* t = cd->GetComponent<Text>()) {
      if (rewarded) t->text = ad.earned ? "Reward earned!" : "Reward in " + std::to_string(secs) + " s";
      else t->text = ad.left > 0 ? "Close in " + std::to_string(secs) + " s" : "";
    }
  // An interstitial is closed only once its count is over; a video may be skipped (and forfeited).
  if (GameObject* close = root->transform().Find("Close")) close->SetActive(rewarded || ad.left <= 0);
}

void HouseAdsService::PressClose(AdId id) {
  Ad* a = Get(id);
  if (!a || a->state != State::Showing) return;
  bool rewarded = a->format == AdFormat::Rewarded || a->format == AdFormat::RewardedInterstitial;
  // Holds the same rule as the hidden close button, so an interstitial cannot be ended early even
  // if a press gets through.
  if (!rewarded && a->left > 0) return;
  if (rewarded && !a->earned) LogInfo("house ad: video skipped before the end, no reward");
  EndShow(id, *a);
}

void HouseAdsService::PressAdvert(AdId id) {
  Ad* a = Get(id);
  if (!a) return;
  LogInfo(std::string("house ad clicked: ") + AdFormatName(a->format));
  // A full-screen advert reports only the click and stays open, with its countdown still running.
  Raise(a->listener, Ev(AdEvent::Type::Click, id, *a));
  if (a->format == AdFormat::Banner) {
    // Following a banner leaves the game and comes back.
    Raise(a->listener, Ev(AdEvent::Type::Opened, id, *a));
    // Tick raises the matching Closed and clears this, so Opened and Closed do not come from the
    // same press.
    a->returning = true;
  }
}

// The view is gone and the state is Used before Closed is raised, so a listener that asks sees a
// finished advert. Closed comes last because the listener may destroy the advert, after which `ad`
// must not be touched.
void HouseAdsService::EndShow(AdId id, Ad& ad) {
  if (GameObject* v = ad.view.get()) pf::Destroy(v);
  ad.view = nullptr;
  ad.state = State::Used;
  Raise(ad.listener, Ev(AdEvent::Type::Closed, id, ad));
}

// Raises no event, not even Closed for an advert on screen. Unknown ids are ignored, and
// DestroyBanner relies on this for views too.
void HouseAdsService::Destroy(AdId id) {
  Ad* a = Get(id);
  if (!a) return;
  if (GameObject* v = a->view.get()) pf::Destroy(v);
  ads_.erase(id);
}

void HouseAdsService::Tick(float dt) {
  // Written as a negated test so that NaN, as well as a negative step, becomes 0 and cannot spoil
  // the countdowns.
  if (!(dt > 0)) dt = 0;
  // The ids are copied and each is looked up again, because a listener called during the loop may
  // load or destroy adverts and so change ads_.
  std::vector<AdId> ids;
  for (auto& [id, a] : ads_) ids.push_back(id);
  for (AdId id : ids) {
    Ad* a = Get(id);
    if (!a) continue;
    if (a->state == State::Loading) {
      a->loadLeft -= dt;
      if (a->loadLeft <= 0) FinishLoad(id, *a);
    } else if (a->state == State::Showing) {
      if (!a->view) {
        // The overlay went with an engine reset: the advert is over.
        a->state = State::Used;
        Raise(a->listener, Ev(AdEvent::Type::Closed, id, *a));
        continue;
      }
      if (a->left > 0) {
        a->left -= dt;
        bool rewarded = a->format == AdFormat::Rewarded || a->format == AdFormat::RewardedInterstitial;
        if (a->left <= 0 && rewarded && !a->earned) {
          // Marked before the event goes out, so the reward is granted once. With 0.01 s left, a
          // step of 0.016 s takes `left` below zero and earns it; the advert then stays up until
          // the player closes it.
          a->earned = true;
          AdEvent e = Ev(AdEvent::Type::EarnedReward, id, *a);
          e.rewardType = "coins";
          e.rewardAmount = 1;
          Raise(a->listener, e);
        }
      }
      UpdateOverlay(*a);
    } else if (a->format == AdFormat::Banner && a->returning) {
      a->returning = false;
      Raise(a->listener, Ev(AdEvent::Type::Closed, id, *a));
    }
  }
}

AdId HouseAdsService::CreateBanner(const std::string& unitId, BannerSize size, AdAnchor anchor, AdListener listener) {
  AdId id = next_++;
  Ad& ad = ads_[id];
  ad.format = AdFormat::Banner;
  ad.unit = unitId;
  ad.listener = std::move(listener);
  ad.size = size;
  ad.anchor = anchor;
  // Tick also leaves a Failed view alone, so no load starts or finishes until LoadBanner is
  // called.
  ad.state = State::Failed;  // nothing to show before a load
  ad.willFill = false;
  return id;
}

void HouseAdsService::LoadBanner(AdId id) {
  Ad* a = Get(id);
  if (!a || a->format != AdFormat::Banner) return;
  // A reload removes the old banner at once, so nothing shows while the new load runs or if it
  // fails. It also keeps BuildBanner from leaving a second view behind.
  if (GameObject* v = a->view.get()) pf::Destroy(v);
  a->view = nullptr;
  StartLoad(id, *a);
  if (a->loadLeft <= 0) FinishLoad(id, *a);
}

// Phone points are scaled by 720/320 = 2.25, so 320x50 becomes 720x112 and 300x250 becomes
// 675x562, with the half units dropped.
void HouseAdsService::BuildBanner(AdId id, Ad& ad) {
  Vec2 anchor{0.5f, 0};
  switch (ad.anchor) {
    case AdAnchor::Top: anchor = {0.5f, 1}; break;
    case AdAnchor::Bottom: anchor = {0.5f, 0}; break;
    case AdAnchor::TopLeft: anchor = {0, 1}; break;
    case AdAnchor::TopRight: anchor = {1, 1}; break;
    case AdAnchor::BottomLeft: anchor = {0, 0}; break;
    case AdAnchor::BottomRight: anchor = {1, 0}; break;
    case AdAnchor::Center: anchor = {0.5f, 0.5f}; break;
  }
  // Sizes in canvas units of the 720-wide reference (a phone banner is 320x50 points).
  Vec2 size = ad.size == BannerSize::MediumRectangle ? Vec2{675, 562} : Vec2{720, 112};
  GameObject* root = engine().CreateObject("HouseBanner");
  engine().DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kBannerOrder;
  // A strip along an edge keeps the pages out of its way; the medium rectangle floats over them.
  canvas->reservesEdge = ad.size == BannerSize::Banner;
  auto* rt = root->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  // Moves the strip's centre inward from the anchor so its edges meet the screen's. Bottom, with
  // anchor (0.5, 0) and height 112, gives (0, 56); TopRight with the medium rectangle gives
  // (-337.5, -281).
  Vec2 pos{(0.5f - anchor.x) * size.x, (0.5f - anchor.y) * size.y};
  GameObject* strip = Ui("Strip", root, anchor, anchor, size, pos);
  auto* img = strip->AddComponent<Image>();
  img->color = Color::FromRGBA(0x12343cff);
  img->outlineColor = Color::FromRGBA(0x9be3e0ff);
  img->outlineWidth = 2;
  strip->AddComponent<Button>()->AddListener([this, id] { PressAdvert(id); });
  AddText(Ui("Text", strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {size.x - 20, size.y - 10}, {0, 0}),
          "Pinfish: a new bowl every level", 30, Color(1, 1, 1, 1));
  // Applies a HideBanner or ShowBanner call made before the view existed.
  root->SetActive(!ad.hidden);
  ad.view = root;
}

void HouseAdsService::ShowBanner(AdId id) {
  Ad* a = Get(id);
  if (!a || a->format != AdFormat::Banner) return;
  // The wish is kept in the flag even without a view, so it also holds for banners built by later
  // loads.
  a->hidden = false;
  if (GameObject* v = a->view.get()) v->SetActive(true);
}

void HouseAdsService::HideBanner(AdId id) {
  Ad* a = Get(id);
  if (!a || a->format != AdFormat::Banner) return;
  a->hidden = true;
  if (GameObject* v = a->view.get()) v->SetActive(false);
}

void HouseAdsService::DestroyBanner(AdId id) { Destroy(id); }

bool HouseAdsService::IsBannerVisible(AdId id) const {
  const Ad* a = Get(id);
  if (!a || a->format != AdFormat::Banner) return false;
  GameObject* v = a->view.get();
  // Judged by the view itself, so a banner that is still loading, has failed or is hidden counts
  // as not visible.
  return v && v->activeSelf();
}

// Null for an unknown id and for an advert with nothing on screen, such as one still loading or
// already closed.
GameObject* HouseAdsService::ViewObject(AdId id) const {
  const Ad* a = Get(id);
  return a ? a->view.get() : nullptr;
}


void HouseAdsService::OpenInspector() {
  std::string s = "house ads inspector:";
  for (const auto& [id, a] : ads_)
    s += " [" + std::to_string(id) + " " + AdFormatName(a.format) + " state " + std::to_string(static_cast<int>(a.state)) +
         "]";
  LogInfo(s);
}

}  // namespace pf
