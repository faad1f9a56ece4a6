#pragma once
// The configuration record: every tunable of advertising and pop-up pacing.
// Its values come from the designers' asset (assets/config/ad_configs.json),
// and the configuration document overwrites or extends them in memory at each
// start. Nothing here is saved: the next start reads the asset again.
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "platform/core/engine.h"

// Slot i of the action table stands for Actiontype i; the code indexes by value.
struct Ad_ButtonAction {
  AdManager::Actiontype CurrentAction = AdManager::Actiontype::Launch_Ad;
  bool IsActive = false;
};

// Slot i of the page table stands for PageType i.
struct Ad_BannerAtPage {
  AdManager::PageType CurrentPage = AdManager::PageType::Menu;
  bool IsActive = false;
};

class Ad_Configs : public pf::Component {
 public:
  static constexpr int kActionSlots = 9;   // one per Actiontype
  static constexpr int kPageSlots = 10;    // one per PageType

  std::string CurrentVersion;
  int AdDelay = 90;
  float LastAdShownTime = 0;
  int IsDebugOn = 0;
  int IsAdsOn = 0;
  int IsMenuAdOn = 0;
  std::vector<int> WatchToUnlockPopList_LC;
  std::vector<int> WatchToUnlockPopList_LF;
  std::vector<int> RatingPopInLevels;
  std::vector<int> SharingPopInLevels;
  std::vector<int> Watchvideoupgradelevelcomplete;
  std::vector<int> GiftPopInLevels;
  std::vector<int> GiftBoxCoinsList;
  std::string MenuAdImgLink;
  std::string MenuAdLinkTo;
  std::string ExitAdImgLink;
  std::string ExitAdLinkTo;
  std::string MenuAdUrl;
  std::vector<std::string> MgImgLinkList;
  std::vector<std::string> MgLinkToList;
  std::vector<Ad_ButtonAction> M_Ad_ButtonAction = DefaultActions();
  std::vector<Ad_BannerAtPage> M_Ad_BannerAtPage = DefaultPages();
  std::vector<int> RotationAdsList{1, 2};
  std::vector<int> RotationVideoAdsList{1, 2};
  std::vector<int> RotationBannerAdsList{1, 2};
  std::vector<int> AdPriorityList{1, 1, 1};
  int IsRwdAdBreakEnabled = 0;
  int AdStartFromlvl = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The designers' reset: a workable starting set of values.
  void InitValues();

  // Table look-ups that tolerate a short table (a slot that is missing is off).
  bool ActionActive(AdManager::Actiontype a) const;
  void SetActionActive(AdManager::Actiontype a, bool on);
  bool BannerActive(AdManager::PageType p) const;

  // Every field by its name (lists as arrays), for the state dump.
  pf::Var Dump() const;

  static std::vector<Ad_ButtonAction> DefaultActions();
  static std::vector<Ad_BannerAtPage> DefaultPages();
};

namespace pf {
// Table entries as designers write them: { "CurrentAction": 4, "IsActive": true }.
template <>
struct FieldTraits<Ad_ButtonAction> {
  static constexpr bool kHasRefs = false;
  static bool Set(Ad_ButtonAction& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const Ad_ButtonAction& f);
};
template <>
struct FieldTraits<Ad_BannerAtPage> {
  static constexpr bool kHasRefs = false;
  static bool Set(Ad_BannerAtPage& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const Ad_BannerAtPage& f);
};
}  // namespace pf
