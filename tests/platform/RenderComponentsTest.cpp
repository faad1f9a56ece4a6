/*
 * Checks the render and UI components through the running engine: cameras, canvas rects, buttons,
 * animators and the pixels the scene renderer draws. Tests build objects by hand or from JSON,
 * step the engine at 60 frames per second, push pointer events and compare the outcome with
 * numbers worked out by hand. The engine, the input, the pointer router and the screen size are
 * global state, so the base fixture resets them before a test, and pointer events reach the
 * interface through an input hook it installs. A second fixture adds an offscreen device and reads
 * its picture back. Interface rects are in a 720 x 1280 canvas with a bottom-left origin, while
 * pictures and taps count rows from the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_input.h"

using namespace pf;

// A component with button operations, as game pages have.
class ClickProbe : public Component {
 public:
  int total = 0;
  int calls = 0;
  std::string lastText;
  void Add(int n) { total += n; ++calls; }
  // Records a null argument as "<null>", so a lost argument object can be told from an operation
  // that did not run, which leaves the string empty.
  void Take(Text* t) { lastText = t ? t->text : "<null>"; }
};
// Bindings in a scene name operations by these strings, and a name that is not registered here
// fails the load. The parameter type decides what a binding must carry: Add takes the int of
// "arg", Take gets a component of the object named by "argObject".
PF_REGISTER_COMPONENT(ClickProbe) {
  t.Op("Add", &ClickProbe::Add);
  t.Op("Take", &ClickProbe::Take);
}

namespace {

class RenderComponentsTest : public ::testing::Test {
 protected:
  // Starts from a clean engine, input and pointer router, then makes the window 360 x 640, which
  // is the canvas at exactly half size. The expected pixels in the tests below rest on that size.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine::Get().Reset();
    Input().Reset();
    UiPointerRouter::Get().Reset();
    InstallRenderComponents();
    Screen().width = 360;
    Screen().height = 640;
    // Begins the input frame before routing the pointer, so that the interface has had its chance
    // at a press by the time a test asks whether it was consumed.
    engine().SetInputHook([] {
      Input().BeginFrame();
      RouteUiPointer();
    });
  }
  // Puts the screen size back to its defaults as well, because it is global and would otherwise
  // carry 360 x 640 into whatever test runs next in the same program.
  void TearDown() override {
    Engine::Get().Reset();
    Screen() = ScreenInfo{};
  }

  // Builds the objects, adds the roots to the live scene and only then brings them to life
  // together. A failed build returns an empty list, which is how callers detect it; the reason
  // goes to errOut when one is given.
  std::vector<GameObject*> Load(const std::string& json, std::string* errOut = nullptr) {
    std::vector<GameObject*> roots;
    std::string err;
    bool ok = BuildObjectsFromJson(json, "test.json", engine().LiveSceneId(), false, roots, err);
    if (errOut) *errOut = err;
    if (!ok) return {};
    for (GameObject* r : roots) engine().AddRoot(r);
    engine().GoLive(roots);
    return roots;
  }

  // One step of 1/60 s, so 60 calls make a second; the wiggle and fade tests count their time this
  // way.
  void Frame() { engine().Frame(1.0f / 60); }

  // A press and release at a window pixel (origin top-left).
  void Tap(Vec2 topLeft, Vec2 releaseAt = {-1, -1}) {
    // Press and release go into separate frames, so the button sees a real press first and a
    // release later.
    Input().Push({InputEvent::Type::PointerDown, TopLeftToInput(topLeft), Key::None});
    Frame();
    // Read between the two frames, because the answer wanted is about the press and the next frame
    // brings the release.
    downConsumed = Input().PointerConsumed();
    // A negative x stands for "release where pressed", so a release left of the window cannot be
    // asked for here.
    Vec2 up = releaseAt.x < 0 ? topLeft : releaseAt;
    Input().Push({InputEvent::Type::PointerUp, TopLeftToInput(up), Key::None});
    Frame();
  }
  bool downConsumed = false;
};

// Checks the projection against hand-worked points, then that going to the world and back returns
// the same pixel. The camera sits off the origin, at (2, -1), so an offset that is dropped or
// applied twice shows up.
TEST_F(RenderComponentsTest, CameraRoundTripsBetweenScreenAndWorld) {
  GameObject* c = engine().CreateObject("Main Camera");
  c->transform().SetLocalPosition({2, -1, -10});
  auto* cam = c->AddComponent<Camera>();
  cam->orthographicSize = 10;
  ASSERT_EQ(Camera::main(), cam);
  // 640 px tall over 20 units.
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 32);
  Vec2 centre = cam->WorldToScreenPoint({2, -1, 0});
  EXPECT_FLOAT_EQ(centre.x, 180);
  EXPECT_FLOAT_EQ(centre.y, 320);
  // The view reaches 10 units above the camera's y of -1, so world y 9 lands at 320 + 10 * 32 =
  // 640.
  Vec2 top = cam->WorldToScreenPoint({2, 9, 0});  // the top edge: pixel origin is bottom-left
  EXPECT_FLOAT_EQ(top.y, 640);
  // Half the width is 180 / 32 = 5.625 units, so the bottom-left corner of the view is (2 - 5.625,
  // -1 - 10) = (-3.625, -11), which is viewport (0, 0).
  Vec2 vp = cam->WorldToViewportPoint({-3.625f, -11, 0});
  EXPECT_NEAR(vp.x, 0, 1e-5);
  EXPECT_NEAR(vp.y, 0, 1e-5);
  for (Vec2 px : {Vec2{0, 0}, Vec2{359, 12}, Vec2{17.5f, 600}}) {
    Vec3 w = cam->ScreenToWorldPoint(px);
    Vec2 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, px.x, 1e-3);
    EXPECT_NEAR(back.y, px.y, 1e-3);
  }
  // Scripted taps on a world object aim at its position, in top-left pixels.
  GameObject* pin = engine().CreateObject("Pin2");
  // Two units right of and two above the camera: 64 px each way, giving (244, 256) with y counted
  // from the top.
  pin->transform().SetLocalPosition({4, 1, 0});
  Vec2 tap;
  ASSERT_TRUE(SceneRenderer::ScreenPointOf("Pin2", tap));
  EXPECT_NEAR(tap.x, 180 + 2 * 32, 1e-3);
  EXPECT_NEAR(tap.y, 320 - 2 * 32, 1e-3);
  EXPECT_FALSE(SceneRenderer::ScreenPointOf("Nobody", tap));
  // A disabled camera is not the main one.
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// Camera::main keeps what it found between changes of the scene: it must still follow
// cameras that come, go, are destroyed or switched off.
TEST_F(RenderComponentsTest, MainCameraFollowsCamerasThatComeAndGo) {
  auto* a = engine().CreateObject("A")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), a);
  GameObject* bObject = engine().CreateObject("B");
  auto* b = bObject->AddComponent<Camera>();
  // The camera found first stays the main one; a second live camera does not displace it.
  EXPECT_EQ(Camera::main(), a);
  // Destroy takes effect on the object at the next frame, but the main camera must pass over a
  // doomed one at once, hence the check both before and after Frame.
  engine().Destroy(a);
  EXPECT_EQ(Camera::main(), b);  // before the flush, too
  Frame();
  EXPECT_EQ(Camera::main(), b);
  // Switches off the object and not the component, a second way for a camera to drop out, and one
  // that must be noticed in both directions.
  bObject->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  bObject->SetActive(true);
  EXPECT_EQ(Camera::main(), b);
  auto* c = engine().CreateObject("C")->AddComponent<Camera>();
  engine().Destroy(bObject);
  Frame();
  EXPECT_EQ(Camera::main(), c);
}

// A rect is its share of the parent between the anchors plus sizeDelta, placed by its pivot and
// then scaled about that pivot. For "centred" the anchor point is (360, 640), the position moves
// the pivot to (370, 660), and taking off half of 100 x 50 gives the corner (320, 635). For
// "stretched with margins" the width is 720 - 20 = 700.
TEST_F(RenderComponentsTest, RectTransformPlacesByAnchorsPivotAndScale) {
  struct Case {
    const char* name;
    Vec2 aMin, aMax, pivot, size, pos, scale;
    Rect expect;  // canvas units, bottom-left corner
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {1, 1}, {320, 635, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {1, 1}, {10, 20, 700, 1240}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-5, -5}, {1, 1}, {615, 1175, 100, 100}},
      {"scaled about its pivot", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {40, 60}, {2, 2}, {40, 60, 200, 100}},
      {"scaled about the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}, {0.5f, 0.5f},
       {335, 615, 50, 50}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 256}, {0, 0}, {1, 1}, {0, 0, 720, 256}},
  };
  GameObject* canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = engine().CreateObject(c.name, canvas);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = c.aMin;
    rt->anchorMax = c.aMax;
    rt->pivot = c.pivot;
    rt->sizeDelta = c.size;
    rt->SetAnchoredPosition(c.pos);
    g->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    Rect r = rt->CanvasRect();
    EXPECT_NEAR(r.x, c.expect.x, 1e-3);
    EXPECT_NEAR(r.y, c.expect.y, 1e-3);
    EXPECT_NEAR(r.w, c.expect.w, 1e-3);
    EXPECT_NEAR(r.h, c.expect.h, 1e-3);
    // 360 x 640 is the canvas at half size, y flipped to a top-left origin.
    Rect s = rt->ScreenRect();
    EXPECT_NEAR(s.x, c.expect.x / 2, 1e-3);
    // The top edge in canvas units is y + h, so the distance from the top is 1280 - y - h. The
    // centred case gives (1280 - 635 - 50) / 2 = 297.5.
    EXPECT_NEAR(s.y, (1280 - c.expect.y - c.expect.h) / 2, 1e-3);
    EXPECT_NEAR(s.w, c.expect.w / 2, 1e-3);
  }
}

TEST_F(RenderComponentsTest, ChildrenFollowTheirParentsScaleAndTheCanvasLetterboxes) {
  GameObject* canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* panel = engine().CreateObject("Panel", canvas);
  auto* prt = panel->AddComponent<RectTransform>();
  prt->sizeDelta = {400, 400};
  // With centred anchors the local position counts from the canvas centre, so the pivot lands at
  // 360 + 100 = 460.
  panel->transform().SetLocalPosition({100, 0, 0});
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  GameObject* child = engine().CreateObject("Child", panel);
  auto* crt = child->AddComponent<RectTransform>();
  // Anchors and pivot at the parent's bottom-left corner make the child start exactly where the
  // shrunken panel starts, at (460 - 100, 640 - 100), and its 100 units become 50 under the
  // panel's scale.
  crt->anchorMin = {0, 0};
  crt->anchorMax = {0, 0};
  crt->pivot = {0, 0};
  crt->sizeDelta = {100, 100};
  // The panel shrinks about its centre (460, 640) to 200 x 200; its child with it.
  Rect r = crt->CanvasRect();
  EXPECT_NEAR(r.x, 360, 1e-3);
  EXPECT_NEAR(r.y, 540, 1e-3);
  EXPECT_NEAR(r.w, 50, 1e-3);
  EXPECT_NEAR(r.h, 50, 1e-3);
  // A wide window: the canvas keeps its aspect, centred with bars left and right.
  Rect s = prt->ScreenRectIn({1000, 1280});
  EXPECT_NEAR(s.x, 140 + 360, 1e-3);
  EXPECT_NEAR(s.w, 200, 1e-3);
  EXPECT_NEAR(crt->PixelScaleIn({1000, 1280}), 0.5f, 1e-5);
}

// The button covers 200 x 100 canvas units about the centre, and its caption covers the same area,
// so a click must reach the button through its child. Its two bindings pass an int and an object,
// and the object has two components so that picking the right one is tested.
const char* kButtonScene = R"({ "objects": [
  { "name": "Probe", "components": [ { "type": "ClickProbe" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Group", "components": [ { "type": "CanvasGroup" } ], "children": [
      { "name": "Btn", "position": [0, 0],
        "components": [ { "type": "RectTransform", "sizeDelta": [200, 100] },
                        { "type": "Image", "shape": "roundedRect", "color": "#66bb6aff" },
                        { "type": "Button", "onClick": [
                            { "target": "/Probe", "component": "ClickProbe", "op": "Add", "arg": 7 },
                            { "target": "/Probe", "component": "ClickProbe", "op": "Take", "argObject": "/Canvas/Label" } ] } ],
        "children": [ { "name": "Caption", "components": [ { "type": "RectTransform", "sizeDelta": [200, 100] },
                                                          { "type": "Text", "text": "GO" } ] } ] } ] },
    { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "level 4" } ] } ] } ] })";

TEST_F(RenderComponentsTest, ButtonClicksRunBindingsAndListenersUnlessBlocked) {
  // Being not interactable stops the click but still consumes the press, so the world behind does
  // not react to a dead button. Letting rays through gives up both. A release at (10, 10) lies
  // outside the button's 130..230 x 295..345 px and cancels the click.
  struct Case {
    const char* name;
    bool buttonInteractable, groupInteractable, groupBlocks;
    Vec2 releaseAt;  // top-left pixels; -1: where pressed
    int expectAdds;
    bool expectConsumed;
  } cases[] = {
      {"plain click", true, true, true, {-1, -1}, 1, true},
      {"button not interactable", false, true, true, {-1, -1}, 0, true},
      {"group not interactable", true, false, true, {-1, -1}, 0, true},
      {"group lets rays through", true, true, false, {-1, -1}, 0, false},
      {"released elsewhere", true, true, true, {10, 10}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty engine, so the probe's counters begin at zero and there is
    // one "Btn" to find. The input hook is installed again after the reset.
    Engine::Get().Reset();
    engine().SetInputHook([] {
      Input().BeginFrame();
      RouteUiPointer();
    });
    std::string err;
    ASSERT_FALSE(Load(kButtonScene, &err).empty()) << err;
    auto* probe = engine().Find("Probe")->GetComponent<ClickProbe>();
    auto* btn = engine().Find("Btn")->GetComponent<Button>();
    auto* group = engine().Find("Group")->GetComponent<CanvasGroup>();
    int listened = 0;
    // Listeners added in code and bindings from the scene must both run on the same click, so this
    // count is held against the probe's.
    btn->AddListener([&] { ++listened; });
    btn->SetInteractable(c.buttonInteractable);
    group->interactable = c.groupInteractable;
    group->blocksRaycasts = c.groupBlocks;
    Vec2 centre;
    ASSERT_TRUE(SceneRenderer::ScreenPointOf("Btn", centre));
    EXPECT_NEAR(centre.x, 180, 1e-3);
    EXPECT_NEAR(centre.y, 320, 1e-3);
    Tap(centre, c.releaseAt);
    EXPECT_EQ(probe->calls, c.expectAdds);
    EXPECT_EQ(probe->total, 7 * c.expectAdds);
    EXPECT_EQ(listened, c.expectAdds);
    EXPECT_EQ(downConsumed, c.expectConsumed);
    // The component operation got the Text of its argument object, not its RectTransform.
    EXPECT_EQ(probe->lastText, c.expectAdds ? "level 4" : "");
  }
}

TEST_F(RenderComponentsTest, TopMostTargetTakesThePressAndPanelsBlockWhatIsBelow) {
  ASSERT_FALSE(Load(kButtonScene).empty());
  auto* probe = engine().Find("Probe")->GetComponent<ClickProbe>();
  // A later canvas with a see-through panel over everything: invisible, so it does not block.
  GameObject* top = engine().CreateObject("Top");
  // The higher sorting order puts this canvas above the loaded one, so its panel is asked for the
  // press before the button is.
  top->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* panel = engine().CreateObject("Panel", top);
  auto* prt = panel->AddComponent<RectTransform>();
  prt->anchorMin = {0, 0};
  prt->anchorMax = {1, 1};
  prt->sizeDelta = {0, 0};
  auto* img = panel->AddComponent<Image>();
  img->color = {0, 0, 0, 0};
  Tap({180, 320});
  EXPECT_EQ(probe->calls, 1);
  // Once it shows, it covers the button and swallows presses anywhere, world included.
  img->color.a = 0.5f;
  // The count stays at 1 from the earlier tap: the panel has no button of its own, yet it takes
  // the press and nothing below it hears of it.
  Tap({180, 320});
  EXPECT_EQ(probe->calls, 1);
  EXPECT_TRUE(downConsumed);
  EXPECT_EQ(UiRaycast(TopLeftToInput({5, 5}), {360, 640}).object, panel);
  // Off every target the world keeps the press.
  panel->SetActive(false);
  // The point (5, 5) is far from the button, and with the panel inactive nothing is left there to
  // consume the press.
  Tap({5, 5});
  EXPECT_FALSE(downConsumed);
}

// A faulty binding must stop the whole scene from loading, not wait for a click to fail. Each case
// holds one fault; note that the string "7" is not turned into a number and a missing argument is
// not taken as 0.
TEST_F(RenderComponentsTest, BadClickBindingsFailTheLoad) {
  struct Case {
    const char* binding;
    const char* expect;
  } cases[] = {
      {R"({ "target": "/Probe", "component": "ClickProbe", "op": "Nope" })", "no button operation"},
      {R"({ "target": "/Probe", "component": "ClickProbe", "op": "Add", "arg": "7" })", "takes an int"},
      {R"({ "target": "/Probe", "component": "ClickProbe", "op": "Add" })", "takes an int"},
      {R"({ "target": "/Probe", "component": "NoSuchType", "op": "Add" })", "unknown component type"},
      {R"({ "target": "/Canvas", "component": "ClickProbe", "op": "Add", "arg": 1 })", "has no ClickProbe"},
      {R"({ "target": "/Missing", "component": "ClickProbe", "op": "Add", "arg": 1 })", "no object"},
      {R"({ "target": "/Probe", "component": "ClickProbe", "op": "Add", "arg": 1, "extra": 2 })", "unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    std::string scene = std::string(R"({ "objects": [ { "name": "Probe", "components": [ { "type": "ClickProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "Button", "onClick": [ )") +
                        c.binding + " ] } ] } ] }";
    std::string err;
    EXPECT_TRUE(Load(scene, &err).empty());
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // The message must also say which binding is at fault, counted from 0, since a button may have
    // several.
    EXPECT_NE(err.find("onClick[0]"), std::string::npos) << err;
  }
}

TEST_F(RenderComponentsTest, AnimatorStatesShowHideWiggleAndConsumeTriggers) {
  std::string err;
  auto roots = Load(R"({ "objects": [ { "name": "Fish", "rotation": 5,
      "components": [ { "type": "Animator", "states": [
        { "parameter": "Happy", "value": true, "show": ["Face/Happy"], "hide": ["Face/Sad"], "wiggleDegrees": 10, "wiggleRate": 2 },
        { "parameter": "Sad", "value": true, "show": ["Face/Sad"], "hide": ["Face/Happy"] },
        { "parameter": "blink", "hide": ["Eye"] } ] } ],
      "children": [ { "name": "Face", "children": [ { "name": "Happy", "active": false }, { "name": "Sad", "active": false } ] },
                    { "name": "Eye" } ] } ] })",
                    &err);
  ASSERT_FALSE(roots.empty()) << err;
  GameObject* fish = roots[0];
  auto* anim = fish->GetComponent<Animator>();
  GameObject* happy = fish->transform().Find("Face/Happy");
  GameObject* sad = fish->transform().Find("Face/Sad");
  // Setting a parameter applies the state at once: the children are checked before any frame has
  // run.
  anim->SetBool("Happy", true);
  EXPECT_TRUE(happy->activeSelf());
  EXPECT_FALSE(sad->activeSelf());
  float lo = 1e9f, hi = -1e9f;
  // Samples one second of frames and keeps the extremes. With a rest rotation of 5 and an
  // amplitude of 10 they should come near 15 and -5; the tolerance allows for frames that miss the
  // exact peak.
  for (int i = 0; i < 60; ++i) {
    Frame();
    lo = std::min(lo, fish->transform().localRotation());
    hi = std::max(hi, fish->transform().localRotation());
  }
  // Swings about its own rotation by the state's amplitude.
  EXPECT_NEAR(hi, 15, 0.5);
  EXPECT_NEAR(lo, -5, 0.5);
  // A later state wins over an earlier one; the wiggle ends with its state.
  anim->SetBool("Happy", false);
  anim->SetBool("Sad", true);
  EXPECT_FALSE(happy->activeSelf());
  EXPECT_TRUE(sad->activeSelf());
  // The rest rotation must come back exactly, or each wiggle would leave the object a little more
  // turned.
  EXPECT_FLOAT_EQ(fish->transform().localRotation(), 5);
  // A trigger applies once and is consumed.
  anim->SetTrigger("blink");
  EXPECT_FALSE(fish->transform().Find("Eye")->activeSelf());
  EXPECT_FALSE(anim->GetTrigger("blink"));
  // Told while disabled, shown when enabled.
  anim->SetEnabled(false);
  anim->SetBool("Sad", false);
  anim->SetBool("Happy", true);
  EXPECT_TRUE(sad->activeSelf());
  anim->SetEnabled(true);
  EXPECT_TRUE(happy->activeSelf());
  EXPECT_FALSE(sad->activeSelf());
}

// A wrong child path fails the load and is named in the error, so a misspelt name does not turn
// into a state that silently shows nothing.
TEST_F(RenderComponentsTest, AnimatorChildMustExistAtLoad) {
  std::string err;
  EXPECT_TRUE(Load(R"({ "objects": [ { "name": "Fish", "components": [ { "type": "Animator",
      "states": [ { "parameter": "Happy", "show": ["Nose"] } ] } ] } ] })", &err).empty());
  EXPECT_NE(err.find("Nose"), std::string::npos) << err;
}

TEST_F(RenderComponentsTest, AnimatorEntryStateFadesTheCover) {
  GameObject* cover = engine().CreateObject("Cover");
  auto* img = cover->AddComponent<Image>();
  img->color = {0, 0, 0, 1};
  auto* anim = cover->AddComponent<Animator>();
  // The states are filled in while the animator is disabled, because enabling it is what applies
  // them.
  anim->SetEnabled(false);
  // The last two values of a state are the alpha to reach and the seconds to take. From alpha 1
  // towards 0 in 0.5 s, 15 frames are 0.25 s and give about 0.5; 30 more run past the end, where
  // alpha must rest at exactly 0.
  anim->states = {AnimatorState{"", true, {}, {}, 0, 0, 0, 0.5f}, AnimatorState{"out", true, {}, {}, 0, 0, 1, 0.5f}};
  anim->SetEnabled(true);
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_NEAR(img->color.a, 0.5f, 0.05f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(img->color.a, 0);
  anim->SetTrigger("out");
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FLOAT_EQ(img->color.a, 1);
}

// Pixel helpers over ReadPixels (RGBA, rows top to bottom).
struct Pixels {
  // Four bytes per pixel, so w must be the width of the device that was read, or rows shift
  // against each other.
  std::vector<uint8_t> px;
  int w;
  Color At(int x, int y) const {
    // There is no range check, so x must stay below w and y below the height. With w = 180, (138,
    // 96) starts at byte (96 * 180 + 138) * 4 = 69672.
    size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f};
  }
};

// Adds a 180 x 320 offscreen device to the base fixture. That is a quarter of the canvas size, and
// 16 px per world unit with the camera used here, whose centre is pixel (90, 160).
class SceneRenderTest : public RenderComponentsTest {
 protected:
  void SetUp() override {
    RenderComponentsTest::SetUp();
    std::string err;
    device = RenderDevice::CreateOffscreen(180, 320, &err);
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests may use
    // the device without checking it.
    ASSERT_TRUE(device) << err;
    GameObject* cam = engine().CreateObject("Main Camera");
    camera = cam->AddComponent<Camera>();
    // Both background colours are black, so any colour a test finds comes from something it drew.
    camera->backgroundColor = Color::FromRGBA(0x000000ff);
    camera->backgroundBottom = Color::FromRGBA(0x000000ff);
  }
  Pixels Render() {
    renderer.Draw(*device);
    device->Present();
    return {device->ReadPixels(), 180};
  }
  std::unique_ptr<RenderDevice> device;
  Camera* camera = nullptr;
  // Lives as long as the test, like the device. The fade test draws many pictures in a row and
  // needs them to count as one running sequence.
  SceneRenderer renderer;
};

TEST_F(SceneRenderTest, SpriteShowsItsColourWhereTheCameraProjectsIt) {
  GameObject* box = engine().CreateObject("Box");
  box->transform().SetLocalPosition({3, 4, 0});
  auto* s = box->AddComponent<SpriteRenderer>();
  s->shape = ShapeKind::Rect;
  s->size = {1, 1};
  s->color = {1, 0, 0, 1};
  // 16 px per unit: (3, 4) lands at (90 + 48, 160 - 64).
  Pixels p = Render();
  Color at = p.At(138, 96);
  EXPECT_GT(at.r, 0.95f);
  EXPECT_LT(at.g, 0.05f);
  EXPECT_LT(p.At(138, 110).r, 0.05f);  // a unit is 16 px: 14 px below the centre is outside
  // Higher sorting order draws on top regardless of scene order.
  GameObject* lid = engine().CreateObject("Lid");
  lid->transform().SetLocalPosition({3, 4, 0});
  auto* s2 = lid->AddComponent<SpriteRenderer>();
  s2->shape = ShapeKind::Circle;
  s2->size = {0.5f, 0.5f};
  s2->color = {0, 0, 1, 1};
  // Below the box although created after it, which shows that the order value decides and not the
  // order of creation.
  s2->sortingOrder = -1;
  p = Render();
  EXPECT_GT(p.At(138, 96).r, 0.95f);
  s2->sortingOrder = 1;
  p = Render();
  EXPECT_GT(p.At(138, 96).b, 0.95f);
  // Disabled or inactive: not drawn.
  s2->SetEnabled(false);
  box->SetActive(false);
  p = Render();
  EXPECT_LT(p.At(138, 96).r + p.At(138, 96).b, 0.05f);
}

TEST_F(SceneRenderTest, CanvasTextAndImagesDrawInTheirRects) {
  GameObject* canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* bar = engine().CreateObject("Bar", canvas);
  auto* brt = bar->AddComponent<RectTransform>();
  brt->anchorMin = {0, 0};
  brt->anchorMax = {1, 0};
  brt->pivot = {0.5f, 0};
  brt->sizeDelta = {0, 128};  // bottom tenth: rows 288..319 at a quarter scale
  auto* img = bar->AddComponent<Image>();
  img->color = {0, 1, 0, 1};
  // The bar is 180 px wide here, so half of it ends at x 90: pixel 40 is filled and pixel 140 is
  // not.
  img->filled = true;
  img->fillAmount = 0.5f;  // left half
  GameObject* label = engine().CreateObject("Label", canvas);
  auto* lrt = label->AddComponent<RectTransform>();
  // 600 x 200 canvas units at a quarter scale make 150 x 50 px about (90, 160), the rect that the
  // pixel count below uses.
  lrt->sizeDelta = {600, 200};
  auto* txt = label->AddComponent<Text>();
  txt->text = "HELLO";
  txt->fontSize = 120;
  txt->outlineWidth = 0;
  txt->color = {1, 1, 1, 1};
  Pixels p = Render();
  EXPECT_GT(p.At(40, 305).g, 0.95f);
  EXPECT_LT(p.At(140, 305).g, 0.05f);
  // Text: bright pixels inside the label's rect (x 15..165, y 135..185), none far outside it.
  int bright = 0, stray = 0;
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 180; ++x) {
      Color c = p.At(x, y);
      // The high threshold leaves out the softened edges of the letters, so a stray pixel means
      // text really drawn outside its rect.
      bool white = c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
      bool inside = x >= 15 && x < 165 && y >= 135 && y < 185;
      if (white && inside) ++bright;
      if (white && !inside) ++stray;
    }
  EXPECT_GT(bright, 100);
  EXPECT_EQ(stray, 0);
  // A CanvasGroup at alpha 0 hides everything under it.
  canvas->AddComponent<CanvasGroup>()->alpha = 0;
  p = Render();
  EXPECT_LT(p.At(40, 305).g, 0.05f);
}

TEST_F(SceneRenderTest, LiquidDropsMergeByGroup) {
  auto drop = [&](Vec2 at, int group) {
    GameObject* g = engine().CreateObject("Drop");
    g->transform().SetLocalPosition({at.x, at.y, 0});
    auto* s = g->AddComponent<SpriteRenderer>();
    s->shape = ShapeKind::Liquid;
    s->size = {0.5f, 0.5f};
    s->liquidGroup = group;
  };
  // 4 px drops 10 px apart: the midpoint is outside either drop alone (about 1.1 r).
  drop({-0.3125f, 0}, 0);
  drop({0.3125f, 0}, 0);
  // Another group far below, at pixel row 160 + 80 = 240, so it can neither join the first two nor
  // colour their midpoint.
  drop({0, -5}, 1);
  Pixels p = Render();
  ASSERT_NE(device->LiquidLayer(0), nullptr);
  ASSERT_NE(device->LiquidLayer(1), nullptr);
  EXPECT_EQ(device->LiquidLayer(0)->DropCount(), 2u);
  EXPECT_EQ(device->LiquidLayer(1)->DropCount(), 1u);
  // Merged, the surface closes between them: water blue.
  Color mid = p.At(90, 160);
  EXPECT_GT(mid.b, 0.5f);
  EXPECT_GT(mid.b, mid.r);
  // The lava drop is orange-red.
  Color lava = p.At(90, 240);
  EXPECT_GT(lava.r, 0.5f);
  EXPECT_GT(lava.r, lava.b);
}

// A resting drop alone for long shrinks away. That time belongs to the drop: a new drop made
// where a faded one was destroyed (the allocator hands it the same memory, the handle table the
// same slot) must show in full.
TEST_F(SceneRenderTest, ANewDropDoesNotInheritTheFadeOfADeadOne) {
  auto drop = [&] {
    GameObject* g = engine().CreateObject("Drop");
    auto* s = g->AddComponent<SpriteRenderer>();
    s->shape = ShapeKind::Liquid;
    s->size = {0.5f, 0.5f};
    // The body is there to tell the renderer that the drop is at rest; a static one stays put
    // without any ground under it.
    g->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;  // at rest
    return g;
  };
  Render();  // past the first picture, which takes lone drops as long gone
  GameObject* old = drop();
  // Frame moves the time on and Render lets the liquid see it, so both run in each step; 180 steps
  // are 3 s.
  for (int i = 0; i < 180; ++i) {
    Frame();
    Render();
  }
  ASSERT_NE(device->LiquidLayer(0), nullptr);
  ASSERT_EQ(device->LiquidLayer(0)->DropCount(), 0u) << "a lone drop at rest for 3 s fades";
  // The destroy has to be flushed by a frame before the next drop is made, or the old memory and
  // slot would not yet be free to be handed out again.
  engine().Destroy(old);
  Frame();
  drop();
  Frame();
  Render();
  ASSERT_NE(device->LiquidLayer(0), nullptr);
  EXPECT_EQ(device->LiquidLayer(0)->DropCount(), 1u);
}

TEST_F(SceneRenderTest, ParticlesDrawInTheirOwnColours) {
  GameObject* fx = engine().CreateObject("Fx");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // With playOnAwake off and the system stopped, the picture holds just the two particles set by
  // hand. No frame runs before the render, so they have not aged.
  ps->Stop(true);
  Particle a;
  a.position = {0, 0, 0};
  a.size = 1;
  a.remainingLifetime = 1;
  a.color = {0, 1, 0, 1};
  Particle b = a;
  // Four units are 64 px, so this one appears at x 90 + 64 = 154.
  b.position = {4, 0, 0};
  b.color = {1, 0, 1, 1};
  ps->SetParticles({a, b});
  Pixels p = Render();
  EXPECT_GT(p.At(90, 160).g, 0.9f);
  EXPECT_LT(p.At(90, 160).r, 0.1f);
  EXPECT_GT(p.At(154, 160).r, 0.9f);
  EXPECT_GT(p.At(154, 160).b, 0.9f);
}

// Spray under the water's surface is hidden by the water; above it, it shows.
TEST_F(SceneRenderTest, ParticlesUnderTheWaterSurfaceAreHidden) {
  // Builds a pool of 7 x 4 drops spaced half a unit, their own diameter, so they touch and merge
  // into one body reaching from y 0 down to -1.5.
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 0; ++j) {
      GameObject* g = engine().CreateObject("Drop");
      g->transform().SetLocalPosition({0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j), 0});
      auto* s = g->AddComponent<SpriteRenderer>();
      s->shape = ShapeKind::Liquid;
      s->size = {0.5f, 0.5f};
      s->sortingOrder = 1;
    }
  GameObject* fx = engine().CreateObject("Splash");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // Above the water's order of 1, so sorting alone would draw the spray on top; if the lower
  // particle is hidden, it is because it lies under the surface.
  ps->sortingOrder = 5;
  ps->Stop(true);
  Particle in;
  in.position = {0, -0.75f, 0};  // inside the pool
  in.size = 0.3f;
  in.remainingLifetime = 1;
  in.color = {1, 0, 0, 1};
  Particle out = in;
  out.position = {0, 3, 0};  // in the air above it
  ps->SetParticles({in, out});
  Pixels p = Render();
  EXPECT_LT(p.At(90, 172).r, 0.3f);  // (0, -0.75): 12 px below the centre
  EXPECT_GT(p.At(90, 112).r, 0.9f);  // (0, 3): 48 px above
}

// A plain cover fills a landscape window edge to edge, and takes presses there; the
// rest of the interface stays in the canvas's 9:16 strip.
TEST_F(SceneRenderTest, CoversReachTheEdgesOfAWindowOfAnotherAspect) {
  auto wide = RenderDevice::CreateOffscreen(320, 180);
  ASSERT_TRUE(wide);
  GameObject* canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* cover = engine().CreateObject("Cover", canvas);
  auto* crt = cover->AddComponent<RectTransform>();
  crt->anchorMin = {0, 0};
  crt->anchorMax = {1, 1};
  crt->sizeDelta = {0, 0};
  cover->AddComponent<Image>()->color = {0, 0, 1, 1};
  GameObject* bar = engine().CreateObject("Bar", canvas);
  auto* brt = bar->AddComponent<RectTransform>();
  brt->anchorMin = {0, 0};
  // Full width but half the height: this must not count as a cover, or it would be stretched into
  // the side bars too.
  brt->anchorMax = {1, 0.5f};
  brt->sizeDelta = {0, 0};
  bar->AddComponent<Image>()->color = {1, 0, 0, 1};
  EXPECT_TRUE(UiFillsCanvas(cover));
  EXPECT_FALSE(UiFillsCanvas(bar));
  // Draws to the wide device directly, since the fixture's Render works on its own 180 px one.
  renderer.Draw(*wide);
  Pixels p{wide->ReadPixels(), 320};
  // The canvas is 101 px wide in the middle (x 109..210); the cover reaches x 0 and 319.
  for (int x : {2, 317}) {
    EXPECT_GT(p.At(x, 40).b, 0.9f) << x;
    EXPECT_GT(p.At(x, 150).b, 0.9f) << "the bar stays in the strip, x " << x;
  }
  EXPECT_GT(p.At(160, 150).r, 0.9f);
  // Presses follow the picture: x 3 is outside the strip, but the cover is drawn there and so must
  // take the press.
  UiHit hit = UiRaycast({3, 90}, {320, 180});
  EXPECT_EQ(hit.object, cover);
}

TEST_F(SceneRenderTest, DumpScreenListsButtonsInWindowPixels) {
  ASSERT_FALSE(Load(kButtonScene).empty());
  // The pointers taken below lead into this value, so it has to stay alive while they are used.
  Var dump = SceneRenderer::DumpScreen(360, 640);
  const Var* buttons = dump.Find("buttons");
  ASSERT_TRUE(buttons && buttons->IsArray());
  ASSERT_EQ(buttons->size(), 1u);
  const Var& b = (*buttons)[0];
  EXPECT_EQ(b.Find("path")->AsString(), "Canvas/Group/Btn");
  // The button's 200 x 100 canvas units are 100 x 50 px at half scale, centred on (180, 320), so
  // its top-left corner is (130, 295).
  EXPECT_DOUBLE_EQ(b.Find("x")->AsFloat(), 130);
  EXPECT_DOUBLE_EQ(b.Find("y")->AsFloat(), 295);
  EXPECT_DOUBLE_EQ(b.Find("w")->AsFloat(), 100);
  EXPECT_TRUE(b.Find("interactable")->AsBool());
  engine().Find("Group")->SetActive(false);
  // An inactive parent takes the button out of the list, but the "buttons" entry itself must
  // remain, as an empty array.
  EXPECT_EQ(SceneRenderer::DumpScreen(360, 640).Find("buttons")->size(), 0u);
  // Colliders: world bounds through the camera (32 px per unit at 360 x 640).
  GameObject* wall = engine().CreateObject("Wall");
  wall->transform().SetLocalPosition({1, 2, 0});
  // A 2 x 1 box at (1, 2) spans x 0..2 and y 1.5..2.5. Its left edge lands at the screen's centre,
  // 180, and its top edge at 320 - 2.5 * 32 = 240.
  wall->AddComponent<BoxCollider2D>()->size = {2, 1};
  Var again = SceneRenderer::DumpScreen(360, 640);
  const Var* cols = again.Find("colliders");
  ASSERT_TRUE(cols && cols->size() == 1u);
  const Var& c = (*cols)[0];
  EXPECT_EQ(c.Find("name")->AsString(), "Wall");
  EXPECT_DOUBLE_EQ(c.Find("x")->AsFloat(), 180);
  EXPECT_DOUBLE_EQ(c.Find("y")->AsFloat(), 320 - 2.5 * 32);
  EXPECT_DOUBLE_EQ(c.Find("w")->AsFloat(), 64);
  EXPECT_DOUBLE_EQ(c.Find("h")->AsFloat(), 32);
}

}  // namespace
