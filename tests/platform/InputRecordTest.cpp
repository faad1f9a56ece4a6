// The input record: what it notes reads back through the script parser and feeds the same
// events in the same frames, positions exact to the bit.
#include "platform/input/input_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using pf::InputEvent;
using Type = pf::InputEvent::Type;

class InputRecordTest : public pf::test::SceneTest {};

TEST_F(InputRecordTest, ARecordFedBackGivesTheSameEventsInTheSameFrames) {
  pf::Screen().height = 1280;
  // Frame -> the events the frame took; frame 3 is a long one (a window's frame).
  const std::vector<std::pair<int64_t, std::vector<InputEvent>>> frames = {
      {1, {{Type::PointerDown, {100.125f, 0.1f}}}},
      {2, {{Type::PointerMove, {150.5f, 33.3333f}}, {Type::PointerMove, {151.5f, 1279.9f}}}},
      {3, {{Type::PointerUp, {151.5f, 1279.9f}}}},
      {5, {{Type::KeyDown, {}, pf::Key::Escape}, {Type::Text, {}, pf::Key::None, "12 3"}}},
  };
  pf::InputRecord rec;
  rec.Start(7, "0123456789abcdef", true);
  for (const auto& [f, events] : frames) rec.NoteFrame(f, f / 60.0, f == 3 ? 0.0421f : 1.0f / 60, events, 1280);
  pf::InputScript script;
  std::string err;
  ASSERT_TRUE(script.Parse(rec.ToScript(), err)) << err << "\n" << rec.ToScript();
  EXPECT_EQ(script.header().level, 7);
  EXPECT_EQ(script.header().layoutHash, "0123456789abcdef");
  EXPECT_EQ(script.FrameDt(3, 1.0f / 60), 0.0421f);
  EXPECT_EQ(script.FrameDt(2, 1.0f / 60), 1.0f / 60);
  for (const auto& [f, events] : frames) {
    script.Feed(99.0, f, [](const std::string&, pf::Vec2&) { return false; });
    const auto& fed = pf::Input().Pending();
    ASSERT_EQ(fed.size(), events.size()) << "frame " << f;
    for (size_t i = 0; i < fed.size(); ++i) {
      EXPECT_EQ(fed[i].type, events[i].type) << "frame " << f;
      if (events[i].type != Type::KeyDown && events[i].type != Type::Text) {
        EXPECT_EQ(fed[i].position.x, events[i].position.x) << "frame " << f;
        EXPECT_EQ(fed[i].position.y, events[i].position.y) << "frame " << f;
      }
    }
    EXPECT_EQ(fed.back().text, events.back().text);
    pf::Input().BeginFrame();
  }
}

TEST_F(InputRecordTest, TruncatingDropsTheLinesAndPullsFromThatFrameOn) {
  pf::InputRecord rec;
  rec.Start(1, "0123456789abcdef", true);
  rec.NoteFrame(10, 0.1, 1.0f / 60, {{Type::PointerDown, {1, 1}}}, 1280);
  rec.MarkAction();
  rec.MarkAction();  // one press, one point to go back to
  rec.NoteFrame(11, 0.2, 1.0f / 60, {{Type::PointerUp, {1, 1}}}, 1280);
  rec.NoteFrame(20, 0.3, 1.0f / 60, {{Type::PointerDown, {2, 2}}}, 1280);
  rec.MarkAction();
  ASSERT_EQ(rec.actions(), (std::vector<int64_t>{10, 20}));
  rec.TruncateFrom(20);
  EXPECT_EQ(rec.actions(), (std::vector<int64_t>{10}));
  EXPECT_EQ(rec.lines().size(), 2u);
  EXPECT_EQ(rec.LastFrame(), 19);
}

TEST_F(InputRecordTest, MalformedRecordsAreRefusedWithTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0 down 1 2 @20\n1.1 up @19\n", "line 2"},                 // frames backwards
      {"1.0 dt 0.02\n", "line 1"},                                  // dt without a frame
      {"1.0 dt 5 @3\n", "line 1"},                                  // not a frame length
      {"1.0 down 1 2 @x\n", "line 1"},                              // not a frame number
      {"1.0 up @1\nrecord level 3 layout 0123456789abcdef\n", "line 2"},  // header not first
      {"record level 0 layout 0123456789abcdef\n", "line 1"},
      {"record level 3 layout 0123\n", "line 1"},
  };
  for (const auto& [text, where] : cases) {
    pf::InputScript s;
    std::string err;
    EXPECT_FALSE(s.Parse(text, err)) << text;
    EXPECT_EQ(err.rfind(where, 0), 0u) << text << " -> " << err;
  }
}

}  // namespace
