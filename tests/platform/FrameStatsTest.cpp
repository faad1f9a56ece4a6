#include "platform/core/frame_stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

TEST(FrameStats, PercentilesAreNearestRankOverAllOrRecentFrames) {
  FrameStats s;
  EXPECT_EQ(s.ToVar().Find("frames")->AsInt(), 0);
  EXPECT_EQ(s.Render().max, 0.0);
  // 1..100 ms render, step ten times smaller; then one bad value that must not poison them.
  for (int i = 100; i >= 1; --i) s.Record(i / 10.0, i);
  EXPECT_DOUBLE_EQ(s.Render().p50, 50);
  EXPECT_DOUBLE_EQ(s.Render().p99, 99);
  EXPECT_DOUBLE_EQ(s.Render().max, 100);
  EXPECT_DOUBLE_EQ(s.Step().p99, 9.9);
  EXPECT_DOUBLE_EQ(s.RecentRender(10).max, 10);  // the last ten recorded were 10..1
  EXPECT_DOUBLE_EQ(s.RecentRender(10).p50, 5);
  s.Record(-1, std::nan(""));
  EXPECT_EQ(s.Frames(), 101u);
  EXPECT_DOUBLE_EQ(s.Render().max, 100);
  Var v = s.ToVar();
  EXPECT_EQ(v.Find("frames")->AsInt(), 101);
  EXPECT_DOUBLE_EQ(v.Find("renderMsMax")->AsFloat(), 100);
  EXPECT_NE(s.OverlayText(59.7).find("60 fps"), std::string::npos);

  FrameStats recent(10);  // a long session keeps only its recent frames
  for (int i = 1; i <= 1000; ++i) recent.Record(0, i);
  EXPECT_EQ(recent.Frames(), 1000u);
  EXPECT_GE(recent.Render().p50, 981);
  EXPECT_DOUBLE_EQ(recent.Render().max, 1000);
}

}  // namespace
}  // namespace pf
