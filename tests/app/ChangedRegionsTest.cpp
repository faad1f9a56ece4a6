// The window draws only the regions that changed over the picture it kept: frame after frame
// that picture must be exactly the one a full draw makes, in the menu and in levels at rest
// and in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_input.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

struct ChangedRegionsCase {
  const char* scene;
  int level;
  int frames;
  const char* script;  // played from the first frame
  // Small by default, since every pixel is compared on every frame; only the last case sets its
  // own size.
  int width = 360, height = 640;
};

class ChangedRegionsTest : public ::testing::TestWithParam<ChangedRegionsCase> {};

// Two renderers draw the same engine state each frame, one repainting only what changed and one
// everything, and their pixels must match.
TEST_P(ChangedRegionsTest, KeptPictureEqualsAFullDrawEveryFrame) {
  const ChangedRegionsCase& c = GetParam();
  Engine::Get().StartRun();
  SettingsStore::Close();
  SetLogToStderr(false);
  InstallGameServices(true);
  // Stored before the scene loads; level 0 leaves the setting alone, as the menu case does.
  if (c.level > 0) Settings().SetInt(GameEnums::levelsCompleted, c.level);
  InputScript script;
  std::string err;
  ASSERT_TRUE(script.Parse(c.script, err)) << err;
  engine().SetInputHook([&] {
    script.Feed(Time().unscaledTime, [](const std::string& n, Vec2& p) { return SceneRenderer::ScreenPointOf(n, p); });
    Input().BeginFrame();
    RouteUiPointer();
  });
  ASSERT_TRUE(engine().LoadSceneNow(c.scene)) << engine().LastError();
  // Each renderer has its own device, so the full draw cannot repair the picture kept from frame
  // to frame.
  auto kept = RenderDevice::CreateOffscreen(c.width, c.height, &err);
  auto full = RenderDevice::CreateOffscreen(c.width, c.height, &err);
  ASSERT_TRUE(kept && full) << err;
  SceneRenderer keptRenderer, fullRenderer;
  int skipped = 0;
  for (int f = 0; f < c.frames; ++f) {
    // A fixed step ties frames to script times: 300 frames make 5 s, and a tap at 1.0 falls near
    // frame 60.
    engine().Frame(1.0f / 60);
    // A false result only adds to the skipped count. The pixels are still compared, so a frame
    // wrongly taken as unchanged fails too.
    const bool shown = keptRenderer.DrawChanged(*kept);
    if (!shown) ++skipped;
    fullRenderer.Draw(*full);
    full->Present();
    const std::vector<uint8_t> a = kept->ReadPixels(), b = full->ReadPixels();
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0, first = a.size();
    // The box starts inside out, so the first differing pixel sets all four edges.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    // Steps one pixel of four bytes at a time. At width 360, i = 1444 is pixel 361, which gives x
    // = 1 and y = 1.
    for (size_t i = 0; i < a.size(); i += 4) {
      if (std::memcmp(&a[i], &b[i], 4) == 0) continue;
      if (differ++ == 0) first = i;
      const int x = static_cast<int>(i / 4 % static_cast<size_t>(c.width)), y = static_cast<int>(i / 4 / static_cast<size_t>(c.width));
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Stops at the first bad frame. The message is built only on failure, so a[first] is not read
    // when first is still a.size().
    ASSERT_EQ(differ, 0u) << c.scene << " level " << c.level << ", frame " << f << ": pixels differ in (" << x0
                          << "," << y0 << ")-(" << x1 << "," << y1 << "), first kept " << int(a[first]) << ","
                          << int(a[first + 1]) << "," << int(a[first + 2]) << " full " << int(b[first]) << ","
                          << int(b[first + 1]) << "," << int(b[first + 2]);
  }
  std::printf("%s level %d: %d of %d frames unchanged\n", c.scene, c.level, skipped, c.frames);
  engine().SetInputHook(nullptr);
  Engine::Get().StartRun();
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ChangedRegionsTest,
    ::testing::Values(ChangedRegionsCase{"MenuScene", 0, 240, ""},
                      ChangedRegionsCase{"MainGame_New", 4, 360, ""},
                      ChangedRegionsCase{"MainGame_New", 1, 300, "1.0 tap Pin1"},
                      ChangedRegionsCase{"MainGame_New", 11, 240, ""},
                      // The window's own size: thin turned shapes, lava's marks, a pin pulled.
                      ChangedRegionsCase{"MainGame_New", 4, 200, "1.5 tap Pin2", 720, 1280}),
    [](const auto& info) {
      // Test names must be unique and may not hold spaces or punctuation. The width suffix
      // separates the two level 4 cases: Level4 and Level4At720.
      return std::string(info.param.scene == std::string("MenuScene") ? "Menu" : "Level") +
             std::to_string(info.param.level) + (info.param.width != 360 ? "At" + std::to_string(info.param.width) : "");
    });

}  // namespace
