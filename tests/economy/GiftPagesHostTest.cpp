// The gift page of the shipped level scene through the real executable: pause, GIFT, CLAIM
// pays the free 500 coins once and moves the stored cycle on to the fish gift.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

TEST(GiftPagesHost, ThePausePageGiftControlPaysTheFreeCoinsOnce) {
  pf::test::TempDir dir("pinfish-gift");
  pf::test::WriteFile(dir / "gift.script",
                      "1.0 tap PauseBtn\n2.0 tap GiftPageBtn\n3.0 tap ClaimFreeBtn\n"
                      "5.0 tap GiftPageBtn\n6.0 tap ClaimWatchBtn\n");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 3 --seconds 7 --script " + (dir / "gift.script") +
                                               " --data-dir " + dir.str() + " --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json s = nlohmann::json::parse(pf::test::ReadFile(dir / "s.json"), nullptr, false);
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["settings"]["totalCoins"]["value"], 500);
  EXPECT_EQ(s["settings"]["GiftRewardIndex"]["value"], 1) << "the next gift is a fish";
  // The second opening offers a fish for a video; no video is ready headless, nothing changes.
  EXPECT_EQ(s["texts"]["OffersCanvas/Gift/Page/PopUp/TitleTxt"], "GET A SPECIAL FISH") << s["texts"].dump();
}
