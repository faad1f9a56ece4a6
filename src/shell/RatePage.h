#pragma once
// The rate pop-up: stars that only switch on, then Rate (four or five) or Thank you.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Text; }

class RatePage : public pf::Component {
 public:
  using RateSuccessCheck = std::function<void()>;

  pf::Ref<pf::GameObject> PopUp;
  std::vector<pf::Ref<pf::GameObject>> FillStars;
  pf::Ref<pf::GameObject> RateBtn, ThankYouBtn;
  pf::Ref<pf::Text> Desc;

  static RatePage* instance;
  // Raised when the player rated (or thanked); listeners are removed by their token.
  static int AddRateSuccessListener(RateSuccessCheck fn);
  static void RemoveRateSuccessListener(int token);

  void Awake() override;
  void OnDestroy() override;
  void Open();
  void Close();
  void StarClick(int StarCount);
  void ThankYouClick();
  void RateClick();

 private:
  static void RaiseRateSuccess();
  bool open_ = false;
  float restY_ = 0;
  bool haveRest_ = false;
};
