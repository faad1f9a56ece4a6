/*
 * Makes the advert configuration record readable and writable as named fields, and answers which
 * actions and pages are switched on. The two traits at the top turn one table slot into an object
 * and back, and the registration below lists the record's fields and refuses tables of the wrong
 * length. After that the tables are indexed by enumeration value, so a slot's position decides
 * which action or page it stands for. InitValues puts built-in values into most of the record, and
 * Dump writes out whatever is registered.
 */
#include "ads/Ad_Configs.h"

#include "platform/core/log.h"

using namespace pf;

namespace pf {

namespace {
// Walks the keys that are present, so a missing key leaves its output as the caller set it and an
// empty object succeeds without changing anything. An unknown key is an error, which makes a
// misspelt name show up instead of being ignored.
bool ReadSlot(const Var& v, const char* enumKey, int maxValue, int& value, bool& active, std::string& err) {
  if (!v.IsObject()) {
    err = "expected { \"" + std::string(enumKey) + "\": N, \"IsActive\": bool }, got " + v.KindName();
    return false;
  }
  for (const auto& [k, x] : v.members()) {
    if (k == enumKey) {
      // The range is tested before the narrowing to int, so the later cast to the enumeration gets
      // only a value that has a slot.
      if (!x.IsInt() || x.AsInt() < 0 || x.AsInt() > maxValue) {
        err = std::string(enumKey) + " must be a number from 0 to " + std::to_string(maxValue);
        return false;
      }
      value = static_cast<int>(x.AsInt());
    } else if (k == "IsActive") {
      if (!x.IsBool()) {
        err = "IsActive must be true or false";
        return false;
      }
      active = x.AsBool();
    } else {
      err = "unknown key \"" + k + "\"";
      return false;
    }
  }
  return true;
}
}  // namespace

bool FieldTraits<Ad_ButtonAction>::Set(Ad_ButtonAction& f, const Var& v, FieldContext&, std::string& err) {
  // Seeded with the present action, so an object holding only IsActive keeps it. The enumeration
  // is written back only after the whole object has been read.
  int value = static_cast<int>(f.CurrentAction);
  if (!ReadSlot(v, "CurrentAction", Ad_Configs::kActionSlots - 1, value, f.IsActive, err)) return false;
  f.CurrentAction = static_cast<AdManager::Actiontype>(value);
  return true;
}

Var FieldTraits<Ad_ButtonAction>::Get(const Ad_ButtonAction& f) {
  Var o = Var::MakeObject();
  o.Set("CurrentAction", Var(static_cast<int>(f.CurrentAction)));
  o.Set("IsActive", Var(f.IsActive));
  return o;
}

bool FieldTraits<Ad_BannerAtPage>::Set(Ad_BannerAtPage& f, const Var& v, FieldContext&, std::string& err) {
  // The same scheme as for actions, bounded by the page count: { "CurrentPage": 3, "IsActive":
  // true } gives InGame, switched on.
  int value = static_cast<int>(f.CurrentPage);
  if (!ReadSlot(v, "CurrentPage", Ad_Configs::kPageSlots - 1, value, f.IsActive, err)) return false;
  f.CurrentPage = static_cast<AdManager::PageType>(value);
  return true;
}

Var FieldTraits<Ad_BannerAtPage>::Get(const Ad_BannerAtPage& f) {
  Var o = Var::MakeObject();
  o.Set("CurrentPage", Var(static_cast<int>(f.CurrentPage)));
  o.Set("IsActive", Var(f.IsActive));
  return o;
}

}  // namespace pf

PF_REGISTER_COMPONENT(Ad_Configs) {
  t.Field("CurrentVersion", &Ad_Configs::CurrentVersion);
  t.Field("AdDelay", &Ad_Configs::AdDelay);
  t.Field("LastAdShownTime", &Ad_Configs::LastAdShownTime);
  t.Field("IsDebugOn", &Ad_Configs::IsDebugOn);
  t.Field("IsAdsOn", &Ad_Configs::IsAdsOn);
  t.Field("IsMenuAdOn", &Ad_Configs::IsMenuAdOn);
  t.Field("WatchToUnlockPopList_LC", &Ad_Configs::WatchToUnlockPopList_LC);
  t.Field("WatchToUnlockPopList_LF", &Ad_Configs::WatchToUnlockPopList_LF);
  t.Field("RatingPopInLevels", &Ad_Configs::RatingPopInLevels);
  t.Field("SharingPopInLevels", &Ad_Configs::SharingPopInLevels);
  t.Field("Watchvideoupgradelevelcomplete", &Ad_Configs::Watchvideoupgradelevelcomplete);
  t.Field("GiftPopInLevels", &Ad_Configs::GiftPopInLevels);
  t.Field("GiftBoxCoinsList", &Ad_Configs::GiftBoxCoinsList);
  t.Field("MenuAdImgLink", &Ad_Configs::MenuAdImgLink);
  t.Field("MenuAdLinkTo", &Ad_Configs::MenuAdLinkTo);
  t.Field("ExitAdImgLink", &Ad_Configs::ExitAdImgLink);
  t.Field("ExitAdLinkTo", &Ad_Configs::ExitAdLinkTo);
  t.Field("MenuAdUrl", &Ad_Configs::MenuAdUrl);
  t.Field("MgImgLinkList", &Ad_Configs::MgImgLinkList);
  t.Field("MgLinkToList", &Ad_Configs::MgLinkToList);
  t.Field("M_Ad_ButtonAction", &Ad_Configs::M_Ad_ButtonAction);
  t.Field("M_Ad_BannerAtPage", &Ad_Configs::M_Ad_BannerAtPage);
  t.Field("RotationAdsList", &Ad_Configs::RotationAdsList);
  t.Field("RotationVideoAdsList", &Ad_Configs::RotationVideoAdsList);
  t.Field("RotationBannerAdsList", &Ad_Configs::RotationBannerAdsList);
  t.Field("AdPriorityList", &Ad_Configs::AdPriorityList);
  t.Field("IsRwdAdBreakEnabled", &Ad_Configs::IsRwdAdBreakEnabled);
  t.Field("AdStartFromlvl", &Ad_Configs::AdStartFromlvl);
  t.Op("InitValues", &Ad_Configs::InitValues);
  // The code indexes the tables by enumeration value: each must have one slot per value.
  t.Validate([](const Ad_Configs& c, std::string& err) {
    // Only the length is checked here. The lookups go by position and do not read CurrentAction,
    // so reordering the list in the data changes which action each flag controls.
    if (c.M_Ad_ButtonAction.size() != Ad_Configs::kActionSlots) {
      err = "M_Ad_ButtonAction needs " + std::to_string(Ad_Configs::kActionSlots) + " slots, one per action";
      return false;
    }
    if (c.M_Ad_BannerAtPage.size() != Ad_Configs::kPageSlots) {
      err = "M_Ad_BannerAtPage needs " + std::to_string(Ad_Configs::kPageSlots) + " slots, one per page";
      return false;
    }
    return true;
  });
}

// Builds the table with slot i labelled as action i, the order that ActionActive and
// SetActionActive rely on.
std::vector<Ad_ButtonAction> Ad_Configs::DefaultActions() {
  std::vector<Ad_ButtonAction> v(kActionSlots);
  for (int i = 0; i < kActionSlots; ++i) v[i].CurrentAction = static_cast<AdManager::Actiontype>(i);
  return v;
}

std::vector<Ad_BannerAtPage> Ad_Configs::DefaultPages() {
  std::vector<Ad_BannerAtPage> v(kPageSlots);
  for (int i = 0; i < kPageSlots; ++i) v[i].CurrentPage = static_cast<AdManager::PageType>(i);
  return v;
}

void Ad_Configs::Awake() { LogInfo("Ad_Configs created"); }
void Ad_Configs::OnEnable() { LogInfo("Ad_Configs enabled"); }
void Ad_Configs::OnDisable() { LogInfo("Ad_Configs disabled"); }
void Ad_Configs::OnDestroy() { LogInfo("Ad_Configs destroyed"); }

// CurrentVersion, Watchvideoupgradelevelcomplete, GiftBoxCoinsList, AdPriorityList and
// AdStartFromlvl are not assigned here and keep the values they had.
void Ad_Configs::InitValues() {
  AdDelay = 0;
  LastAdShownTime = 0;
  IsDebugOn = 1;
  IsAdsOn = 1;
  IsMenuAdOn = 1;
  WatchToUnlockPopList_LC.clear();
  WatchToUnlockPopList_LF.clear();
  GiftPopInLevels.clear();
  RatingPopInLevels = {2, 5};
  SharingPopInLevels = {50};
  MenuAdImgLink.clear();
  MenuAdLinkTo.clear();
  ExitAdImgLink.clear();
  ExitAdLinkTo.clear();
  MenuAdUrl.clear();
  MgImgLinkList.clear();
  MgLinkToList.clear();
  // The table must be rebuilt before the two switches below, since assigning it afterwards would
  // discard them. Lvl_Win is 4 and Lvl_Fail is 5, so slots 4 and 5 are turned on.
  M_Ad_ButtonAction = DefaultActions();
  SetActionActive(AdManager::Actiontype::Lvl_Win, true);
  SetActionActive(AdManager::Actiontype::Lvl_Fail, true);
  M_Ad_BannerAtPage = DefaultPages();
  RotationAdsList = {2};
  RotationVideoAdsList = {2};
  RotationBannerAdsList = {2};
  IsRwdAdBreakEnabled = 0;
}

bool Ad_Configs::ActionActive(AdManager::Actiontype a) const {
  // A negative value would become a very large size_t, so the single upper bound covers both ends,
  // and a value without a slot reads as off.
  size_t i = static_cast<size_t>(a);
  return i < M_Ad_ButtonAction.size() && M_Ad_ButtonAction[i].IsActive;
}

void Ad_Configs::SetActionActive(AdManager::Actiontype a, bool on) {
  size_t i = static_cast<size_t>(a);
  // A value outside the table is ignored; the table is not grown.
  if (i < M_Ad_ButtonAction.size()) M_Ad_ButtonAction[i].IsActive = on;
}

bool Ad_Configs::BannerActive(AdManager::PageType p) const {
  size_t i = static_cast<size_t>(p);
  return i < M_Ad_BannerAtPage.size() && M_Ad_BannerAtPage[i].IsActive;
}

Var Ad_Configs::Dump() const {
  Var o = Var::MakeObject();
  // Goes through the registered fields, so a field added to the registration appears here without
  // further work. If the type is not found, the result is an empty object.
  if (const TypeInfo* t = Registry::Get().Find(typeid(Ad_Configs)))
    for (const FieldInfo& f : t->fields) o.Set(f.name, f.get(*this));
  return o;
}
