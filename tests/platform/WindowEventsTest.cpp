// Window input on a high-DPI screen: SDL reports the mouse in window points, the game draws and
// hit-tests in drawable pixels, so the pump scales every position by the drawable/window ratio
// and keeps Screen() at the drawable size.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_window.h"

using namespace pf;

namespace {

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(WindowEvents, PointerPositionsBecomeDrawablePixels) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  struct Case {
    Vec2 window, pixels;
    int x, y;           // SDL's position, window points from the top left
    Vec2 expected;      // the game's, drawable pixels from the bottom left
  } cases[] = {
      {{540, 960}, {540, 960}, 100, 200, {100, 760}},      // an ordinary screen
      {{540, 960}, {1080, 1920}, 100, 200, {200, 1520}},   // twice as many pixels as points
      {{540, 960}, {1080, 1920}, 539, 959, {1078, 2}},     // the far corner stays inside
      {{400, 600}, {600, 900}, 10, 20, {15, 870}},         // a fractional 1.5
  };
  for (const Case& c : cases) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Input().Reset();
    WindowEvents events;
    PushMouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    ASSERT_TRUE(events.Pump(c.window, c.pixels));
    EXPECT_EQ(Screen().width, static_cast<int>(c.pixels.x));
    EXPECT_EQ(Screen().height, static_cast<int>(c.pixels.y));
    Input().BeginFrame();
    EXPECT_TRUE(Input().GetMouseButtonDown());
    EXPECT_FLOAT_EQ(Input().mousePosition().x, c.expected.x) << c.pixels.x << "x" << c.pixels.y;
    EXPECT_FLOAT_EQ(Input().mousePosition().y, c.expected.y) << c.pixels.x << "x" << c.pixels.y;

    // A drag and the release land in the same pixels as the press.
    PushMouse(SDL_MOUSEMOTION, c.x / 2, c.y / 2);
    PushMouse(SDL_MOUSEBUTTONUP, c.x / 2, c.y / 2);
    ASSERT_TRUE(events.Pump(c.window, c.pixels));
    Input().BeginFrame();
    EXPECT_TRUE(Input().GetMouseButtonUp());
    float sx = c.pixels.x / c.window.x, sy = c.pixels.y / c.window.y;
    EXPECT_FLOAT_EQ(Input().mousePosition().x, (c.x / 2) * sx);
    EXPECT_FLOAT_EQ(Input().mousePosition().y, c.pixels.y - (c.y / 2) * sy);
  }
  Input().Reset();
  Screen() = ScreenInfo{};
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace

namespace {

// A game controller (SDL's virtual one, laid out as a standard pad) plays through the keys:
// the D-pad and the left stick move the focus, A acts, B is the back key, Start pauses.
TEST(WindowEvents, GamepadButtonsArriveAsKeys) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Input().Reset();
  {
    WindowEvents events;  // listens for controllers
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    const Vec2 size{540, 960};
    ASSERT_TRUE(events.Pump(size, size));  // the device-added event opens it as a controller
    Input().BeginFrame();

    struct Case {
      int button;
      Key key;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, Key::Return},        {SDL_CONTROLLER_BUTTON_B, Key::Escape},
        {SDL_CONTROLLER_BUTTON_START, Key::P},         {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    };
    for (const Case& c : cases) {
      SDL_JoystickSetVirtualButton(stick, c.button, 1);
      SDL_JoystickUpdate();
      ASSERT_TRUE(events.Pump(size, size));
      Input().BeginFrame();
      EXPECT_TRUE(Input().GetKeyDown(c.key)) << "button " << c.button;
      EXPECT_EQ(events.EscapePressed(), c.key == Key::Escape) << "button " << c.button;
      SDL_JoystickSetVirtualButton(stick, c.button, 0);
      SDL_JoystickUpdate();
      ASSERT_TRUE(events.Pump(size, size));
      Input().BeginFrame();
      EXPECT_TRUE(Input().GetKeyUp(c.key)) << "button " << c.button;
    }

    // The stick counts once per push: held far right it is one Right, and only after it has
    // come back to the middle does a second push count again.
    int downs = 0;
    for (int value : {30000, 32000, 25000, 15000, 30000, 0, 31000}) {
      SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(value));
      SDL_JoystickUpdate();
      ASSERT_TRUE(events.Pump(size, size));
      Input().BeginFrame();
      if (Input().GetKeyDown(Key::Right)) ++downs;
    }
    EXPECT_EQ(downs, 2);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
  }
  Input().Reset();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
