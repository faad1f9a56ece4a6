#pragma once
// The offline earnings pop-up: coins for each whole hour since it last opened, at most five
// hours' worth, doubled by a reward video. The director's reopen check offers it after at least
// an hour away (OfferIfDue) when the seven-day page did not open at that moment.
#include "platform/core/engine.h"

namespace pf { class Text; }

class OfflineEarningsPage : public pf::Component {
 public:
  static OfflineEarningsPage* Instance;
  static constexpr int kMaxHours = 5;
  static constexpr double kMinHoursToOffer = 1.0;

  pf::Ref<pf::GameObject> Page;  // the pop-up shown and hidden (PopUp is the panel in it)
  pf::Ref<pf::GameObject> PopUp;
  pf::Ref<pf::GameObject> ClaimDouble, Claim;
  pf::Ref<pf::Text> CoinsTxt;
  pf::Ref<pf::GameObject> CoinsBlastEffect;
  int offlineEarningcount = 0;  // the amount on offer

  void Awake() override;
  void OnDestroy() override;

  void Open(double Hours);
  void ClaimBtnClick();
  void Claim_DoubleClick();
  void Close();

  // Coins for `hours` away: whole hours only, capped; nothing for a negative or unknown span.
  static int EarningsFor(double hours, int perHour);
  // Opens the page with the hours since the offline stamp when at least an hour has passed.
  bool OfferIfDue(double hoursAway);
  bool IsOpen() const;

 private:
  void ClaimAmount();
  bool claimed_ = true;
};
