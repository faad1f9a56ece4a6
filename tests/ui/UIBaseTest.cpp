/*
 * Checks how a UIBase page shows and hides itself: the settle delay it computes, where its
 * elements start and end, when its buttons unlock, and how it reads its sets from scene JSON.
 * Tests build an inactive page, adjust the component's fields, then switch the page on, which
 * triggers the behaviour under test. They check some results at once and others after stepping the
 * engine's time with Run. The expected numbers rest on the sets' defaults, chiefly a 0.4 s slide,
 * 0.01 s per element and a distance of 500.
 */
#include "shell/UIBase.h"

#include "UiTestScene.h"

using namespace pf;

namespace {

// The set is passed as a pointer to member, so one builder serves every set and the table-driven
// tests can name a set in their rows.
class UIBaseTest : public UiTestScene {
 protected:
  // A page with `n` image elements in the set chosen by `pick`.
  UIBase* MakePage(int n, UiElementSet UIBase::*set, GameObject** pageOut = nullptr) {
    // The page is handed back inactive: callers must finish changing fields before they call
    // SetActive(true), or the page would show with the defaults.
    GameObject* page = Make("Page");
    auto* b = page->AddComponent<UIBase>();
    for (int k = 0; k < n; ++k) {
      GameObject* e = engine().CreateObject("E" + std::to_string(k), page);
      e->AddComponent<Image>();
      // Element k rests at (10k, 5, 0). The distinct, non-zero coordinates let later tests tell a
      // restored place from the origin and from a neighbour's place.
      e->transform().SetLocalPosition({10.0f * k, 5, 0});
      (b->*set).elements.push_back(e);
    }
    if (pageOut) *pageOut = page;
    return b;
  }
};

TEST_F(UIBaseTest, SettleDelaySumsEachSlidingAndFadingSet) {
  struct Case {
    const char* what;
    UiElementSet UIBase::*set;
    int n;
    float expected;
  };
  // A counted set adds Delay + time + count * elementsDelay. Three default elements give 0 + 0.4 +
  // 3 * 0.01 = 0.43; an empty set adds nothing, not even its 0.4 s.
  const Case cases[] = {
      {"three default elements on top", &UIBase::topElements, 3, 0.43f},
      {"one element on the right", &UIBase::rightElements, 1, 0.41f},
      {"fade-only set counts too", &UIBase::onlyFadeElements, 2, 0.42f},
      {"empty set adds nothing", &UIBase::leftElements, 0, 0.0f},
      {"pulse set adds nothing", &UIBase::AnimElements, 4, 0.0f},
      {"scale set adds nothing", &UIBase::scaleElements, 4, 0.0f},
  };
  for (const Case& c : cases) {
    GameObject* page = nullptr;
    UIBase* b = MakePage(c.n, c.set, &page);
    page->SetActive(true);
    EXPECT_NEAR(b->totalDelay, c.expected, 1e-5f) << c.what;
    Destroy(page);
    engine().Frame(0);
  }
}

TEST_F(UIBaseTest, SettleDelayAddsToTheDesignedValueAndUsesSetDelays) {
  GameObject* page = nullptr;
  UIBase* b = MakePage(2, &UIBase::bottomElements, &page);
  b->totalDelay = 0.25f;
  b->bottomElements.Delay = 0.3f;
  b->bottomElements.time = 0.5f;
  b->bottomElements.elementsDelay = 0.1f;
  // This element has no Image, yet its set must still count towards the delay.
  GameObject* l = engine().CreateObject("L", page);
  b->leftElements.elements.push_back(l);
  page->SetActive(true);
  // 0.25 + (0.3 + 0.5 + 2 * 0.1) + (0 + 0.4 + 0.01)
  EXPECT_NEAR(b->totalDelay, 1.66f, 1e-5f);
  // A second show that added the sets again would give 1.66 + 1.41 = 3.07.
  page->SetActive(false);
  page->SetActive(true);
  EXPECT_NEAR(b->totalDelay, 1.66f, 1e-5f) << "computed once, not at every show";
}

TEST_F(UIBaseTest, ShowSlidesElementsInAndKeepsButtonsBlockedUntilSettled) {
  GameObject* page = nullptr;
  UIBase* b = MakePage(3, &UIBase::topElements, &page);
  GameObject* btnObj = engine().CreateObject("Btn", page);
  auto* btn = btnObj->AddComponent<Button>();
  b->buttons.push_back(btn);
  GameObject* e0 = b->topElements.elements[0].get();
  GameObject* e2 = b->topElements.elements[2].get();
  page->SetActive(true);

  EXPECT_FLOAT_EQ(e0->transform().localPosition().y, 505) << "starts one distance above its place";
  EXPECT_FLOAT_EQ(e0->GetComponent<Image>()->color.a, 0) << "faded out before the fade-in";
  EXPECT_FALSE(btn->interactable);
  // Stops just short of the 0.43 s settle time; the next 0.1 s step goes past it to 0.5 s.
  Run(0.4f);
  EXPECT_FALSE(btn->interactable) << "0.43 s to settle";
  Run(0.1f);
  EXPECT_TRUE(btn->interactable);
  EXPECT_NEAR(e0->transform().localPosition().y, 5, 1e-3f);
  EXPECT_NEAR(e2->transform().localPosition().y, 5, 1e-3f);
  // The third element's x stays at 2 * 10, so a top set must slide along y only.
  EXPECT_NEAR(e2->transform().localPosition().x, 20, 1e-3f);
  EXPECT_NEAR(e0->GetComponent<Image>()->color.a, 1, 1e-3f);
}

TEST_F(UIBaseTest, TopSetStaysInPlaceWithoutOpenSound) {
  GameObject* page = nullptr;
  UIBase* b = MakePage(1, &UIBase::topElements, &page);
  b->needBtnOpenSound = false;
  GameObject* e = b->topElements.elements[0].get();
  page->SetActive(true);
  EXPECT_FLOAT_EQ(e->transform().localPosition().y, 5);
  EXPECT_FLOAT_EQ(e->GetComponent<Image>()->color.a, 1) << "not faded either";
}

TEST_F(UIBaseTest, SetsSlideFromTheirOwnSides) {
  struct Case {
    UiElementSet UIBase::*set;
    Vec3 start;
  };
  // Each start is the resting place (0, 5, 0) moved by 500 along one axis, for example 5 - 500 =
  // -495 for the bottom set.
  const Case cases[] = {
      {&UIBase::topElements, {0, 505, 0}},
      {&UIBase::bottomElements, {0, -495, 0}},
      {&UIBase::leftElements, {-500, 5, 0}},
      {&UIBase::rightElements, {500, 5, 0}},
  };
  for (const Case& c : cases) {
    GameObject* page = nullptr;
    UIBase* b = MakePage(1, c.set, &page);
    page->SetActive(true);
    EXPECT_EQ((b->*c.set).elements[0]->transform().localPosition(), c.start);
    Destroy(page);
    engine().Frame(0);
  }
}

TEST_F(UIBaseTest, TweenOutSwitchesThePageOffAndRestoresPlaces) {
  GameObject* page = nullptr;
  UIBase* b = MakePage(2, &UIBase::leftElements, &page);
  GameObject* e1 = b->leftElements.elements[1].get();
  page->SetActive(true);
  // Lets the show animation finish, so the way out starts from the resting places.
  Run(1);
  b->TweenOutAllElements();
  // At 0.45 s the slide is over but the page is not yet due to switch off at 0.6 s; the further
  // 0.2 s reaches 0.65 s.
  Run(0.45f);
  EXPECT_TRUE(page->activeSelf()) << "on during its 0.4 + 0.2 s out animation";
  EXPECT_NEAR(e1->transform().localPosition().x, 10 - 500, 1e-2f);
  Run(0.2f);
  EXPECT_FALSE(page->activeSelf());
  EXPECT_NEAR(e1->transform().localPosition().x, 10, 1e-3f) << "back where it rests for the next show";
  EXPECT_NEAR(e1->GetComponent<Image>()->color.a, 0, 1e-3f) << "stays faded until shown again";
}

TEST_F(UIBaseTest, NoTweenOutSwitchesOffAtOnce) {
  GameObject* page = nullptr;
  UIBase* b = MakePage(1, &UIBase::topElements, &page);
  b->needTweenOut = false;
  page->SetActive(true);
  // No frame runs before the check, so the page must go inactive inside this call.
  b->TweenOutAllElements();
  EXPECT_FALSE(page->activeSelf());
}

TEST_F(UIBaseTest, ScaleSetGrowsFromNothing) {
  GameObject* page = nullptr;
  UIBase* b = MakePage(1, &UIBase::scaleElements, &page);
  GameObject* e = b->scaleElements.elements[0].get();
  page->SetActive(true);
  // Read before any frame runs: activation itself must set the zero scale, or the element would
  // flash at full size.
  EXPECT_EQ(e->transform().localScale(), Vec3(0, 0, 0));
  Run(0.5f);
  EXPECT_NEAR(e->transform().localScale().x, 1, 1e-3f);
}

TEST_F(UIBaseTest, ElementSetsLoadFromSceneJson) {
  // The component names its elements before the children appear in the text, so references must
  // resolve once the whole tree is built. The page is inactive to let the test check the loaded
  // fields before showing it.
  const char* json = R"({"objects": [{"name": "Page", "active": false,
      "components": [{"type": "UIBase", "topElements": {"elements": ["~/A", "~/B"], "time": 0.5, "Delay": 0.1,
                      "elementsDelay": 0.02, "needFade": false, "distance": 300}}],
      "children": [{"name": "A"}, {"name": "B"}]}]})";
  std::vector<GameObject*> roots;
  std::string err;
  ASSERT_TRUE(BuildObjectsFromJson(json, "page.json", engine().LiveSceneId(), false, roots, err)) << err;
  for (GameObject* r : roots) engine().AddRoot(r);
  engine().GoLive(roots);
  auto* b = roots[0]->GetComponent<UIBase>();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->topElements.elements.size(), 2u);
  EXPECT_EQ(b->topElements.elements[1]->name, "B");
  EXPECT_FLOAT_EQ(b->topElements.distance, 300);
  EXPECT_FALSE(b->topElements.needFade);
  roots[0]->SetActive(true);
  // The loaded values drive the same sum: 0.1 + 0.5 + 2 * 0.02 = 0.64.
  EXPECT_NEAR(b->totalDelay, 0.1f + 0.5f + 0.04f, 1e-5f);

  // An unknown key inside a set must fail the build, and the error must name that key so a
  // misspelt field in a scene can be found.
  const char* bad = R"({"objects": [{"name": "P", "components": [{"type": "UIBase", "topElements": {"speed": 2}}]}]})";
  std::vector<GameObject*> r2;
  EXPECT_FALSE(BuildObjectsFromJson(bad, "bad.json", engine().LiveSceneId(), false, r2, err));
  EXPECT_NE(err.find("speed"), std::string::npos) << err;
}

}  // namespace
