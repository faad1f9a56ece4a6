// The window shows what a screenshot saves: one level frame, in play, drawn through a real
// window on an X display (Xvfb, started here) and through the offscreen path must be the
// same picture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameHost.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "support/TestSupport.h"

namespace pf {
namespace {

// An X server of our own for the length of the test; display() is empty when none started.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number and its newline in two writes, and dies if the pipe is
    // closed between them: read on to the newline (or the end, when it failed to start).
    char buf[32] = {};
    size_t n = 0;
    while (pid_ > 0 && n < sizeof buf - 1 && (n == 0 || buf[n - 1] != '\n')) {
      ssize_t got = read(fds[0], buf + n, sizeof buf - 1 - n);
      if (got <= 0) break;
      n += static_cast<size_t>(got);
    }
    close(fds[0]);
    int number = n > 0 ? std::atoi(buf) : -1;
    if (number >= 0 && buf[0] >= '0' && buf[0] <= '9') display_ = ":" + std::to_string(number);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(WindowPicture, ALevelFrameInARealWindowEqualsTheOffscreenFrame) {
#if defined(__SANITIZE_ADDRESS__)
  // A real X window loads the display's own libraries (D-Bus, GL), which keep allocations
  // the leak checker reports as ours; the plain build runs this test.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // Put back when the test ends: the display dies with it, and later tests start children.
  test::ScopedEnv display("DISPLAY", x.display().c_str());
  test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  SetLogToStderr(false);
  WindowOptions wo;
  wo.width = 360;
  wo.height = 640;
  wo.vsync = false;
  std::string err;
  auto window = RenderDevice::CreateWindowed(wo, &err);
  ASSERT_TRUE(window) << err;
  ASSERT_EQ(window->PixelSize(), Vec2(360, 640));
  auto offscreen = RenderDevice::CreateOffscreen(360, 640, &err);
  ASSERT_TRUE(offscreen) << err;

  // Level 4 two seconds into its solution: water falling, pins moving, the interface up.
  test::TempDir dir("pinfish-window");
  HostOptions o;
  o.headless = true;
  o.level = 4;
  o.script = std::string(PINFISH_SOURCE_DIR) + "/assets/levels/level_004.solution";
  o.dataDir = dir.str();
  o.width = 360;
  o.height = 640;
  GameHost host(o);
  ASSERT_TRUE(host.Start(true));
  for (int i = 0; i < 150; ++i) host.Frame(1.0f / 60);
  SceneRenderer a, b;
  a.Draw(*window);
  b.Draw(*offscreen);
  std::vector<uint8_t> shown = window->ReadPixels(), saved = offscreen->ReadPixels();
  window->Present();

  // Frames shown by changed regions only (straight onto the window's surface where the
  // presenter is software): what the window holds is the canvas, which is the full draw's.
  SceneRenderer kept, full;
  int partly = 0;
  for (int i = 0; i < 90; ++i) {
    host.Frame(1.0f / 60);
    kept.DrawChanged(*window);
    full.Draw(*offscreen);
    const std::vector<uint8_t> onWindow = window->ReadShownPixels();
    if (onWindow.empty()) break;  // a GPU presenter: no surface of its own to read
    ++partly;
    const std::vector<uint8_t> canvas = window->ReadPixels(), wholeDraw = offscreen->ReadPixels();
    ASSERT_EQ(onWindow.size(), canvas.size());
    size_t off = 0, offFull = 0;
    for (size_t p = 0; p < canvas.size(); p += 4) {
      off += std::memcmp(&onWindow[p], &canvas[p], 3) != 0;
      offFull += std::memcmp(&canvas[p], &wholeDraw[p], 3) != 0;
    }
    ASSERT_EQ(off, 0u) << "frame " << i << ": the window's surface differs from its canvas";
    ASSERT_EQ(offFull, 0u) << "frame " << i << ": the kept canvas differs from a full draw";
  }
  std::printf("%d frames read back from the window's surface\n", partly);
  host.Shutdown();
  window.reset();
  SetLogToStderr(true);

  ASSERT_EQ(shown.size(), saved.size());
  int differing = 0, liquid = 0;
  for (size_t i = 0; i < shown.size(); i += 4) {
    for (int c = 0; c < 3; ++c) differing += std::abs(shown[i + c] - saved[i + c]) > 4;
    liquid += saved[i + 2] > 150 && saved[i] < 80;  // deep blue: the water is in the picture
  }
  EXPECT_GT(liquid, 200);
  EXPECT_LT(differing, 50) << "of " << shown.size() / 4 << " pixels";
}

}  // namespace
}  // namespace pf
