#pragma once
// A scriptable ads service for tests: loads wait until the test completes or
// fails them (or resolve at once in an automatic mode), shown adverts wait for
// the test to grant the reward, click or close them. Every call is recorded.
#include <map>
#include <string>
#include <vector>

#include "platform/ads/ads.h"

namespace pf {

class FakeAdsService : public AdsService {
 public:
  enum class AutoLoad { Manual, Fill, NoFill };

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

  // Script
  void SetAutoLoad(AutoLoad mode) { auto_ = mode; }
  bool CompleteLoad(AdId ad);                       // Loaded
  bool FailLoad(AdId ad, const std::string& message = "no fill");
  bool EarnReward(AdId ad, double amount = 10, const std::string& type = "coins");
  bool Close(AdId ad);                              // the player dismisses it
  bool FailShow(AdId ad, const std::string& message = "internal error");
  bool Click(AdId ad);

  // Inspection
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  AdId Latest(AdFormat format) const;  // newest advert or view of a kind, 0 when none
  bool IsLoading(AdId ad) const;
  bool IsShowing(AdId ad) const;
  bool Exists(AdId ad) const { return ads_.count(ad) != 0; }
  int CountCalls(const std::string& prefix) const;

 private:
  enum class State { Loading, Loaded, Failed, Showing, Used };
  struct Ad {
    AdFormat format;
    std::string unit;
    AdListener listener;
    State state = State::Loading;
    bool visible = true;  // banners
  };
  Ad* Get(AdId id);
  const Ad* Get(AdId id) const;
  void Resolve(AdId id, Ad& ad);
  void Record(std::string s) { calls_.push_back(std::move(s)); }

  std::map<AdId, Ad> ads_;
  AdId next_ = 1;
  AutoLoad auto_ = AutoLoad::Manual;
  std::vector<std::string> calls_;
};

}  // namespace pf
