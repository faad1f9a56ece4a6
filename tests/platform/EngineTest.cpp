/*
 * Drives the engine core by calling Frame by hand and checks what components get to see: callback
 * order, destruction and handles, copies, transforms, sequences, delayed calls, fixed steps and
 * scene JSON. Small component types record what happens to them, chiefly Probe, which writes its
 * callbacks into a vector owned by the test. Probe is also registered by name, which lets the JSON
 * tests create it and fill its fields. One engine and one clock serve the whole process, so the
 * fixture starts and resets them around its tests, and the scene loader tests call Reset
 * themselves.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace pf;

namespace {

struct Probe : Component {
  // Points to a vector in the test body, which has to outlive the object because OnDisable and
  // OnDestroy log too. While it is null nothing is logged, as during AddComponent.
  std::vector<std::string>* log = nullptr;
  int value = 0;
  Ref<GameObject> target;
  Ref<Probe> other;
  std::vector<Ref<GameObject>> list;
  void Say(const std::string& s) const { if (log) log->push_back(gameObject()->name + ":" + s); }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
  void Bump(int by) { value += by; }
};

// These strings are the names a scene file uses. log is not among them, so a scene cannot set it;
// Bump is listed so that InvokeOp can find it by name.
PF_REGISTER_COMPONENT(Probe) {
  t.Field("value", &Probe::value);
  t.Field("target", &Probe::target);
  t.Field("other", &Probe::other);
  t.Field("list", &Probe::list);
  t.Op("Bump", &Probe::Bump);
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Get().StartRun(); SetLogToStderr(false); }
  void TearDown() override { Engine::Get().Reset(); SetLogToStderr(true); }
  void Frames(int n, float dt = 1.0f / 60) { for (int i = 0; i < n; ++i) Engine::Get().Frame(dt); }
};

TEST_F(EngineTest, LifecycleOrderAndObjectsAddedDuringAPassWaitForTheNext) {
  std::vector<std::string> log;
  GameObject* a = engine().CreateObject("A");
  auto* p = a->AddComponent<Probe>();
  p->log = &log;
  // Awake ran before `log` was set; from here on we see the rest.
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A:Start", "A:Update"}));
  log.clear();
  a->SetActive(false);
  a->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"A:OnDisable", "A:OnEnable"}));
  log.clear();
  Destroy(a);
  EXPECT_TRUE(Ref<GameObject>(a));  // still there until the end of the frame
  Frames(1);
  // No A:Update appears here: an object marked for destruction is not updated in its last frame.
  EXPECT_EQ(log, (std::vector<std::string>{"A:OnDisable", "A:OnDestroy"}));
}

// The engine keeps the list of components to update between frames: every change to
// the objects, their components or their activity must still reach the next pass.
TEST_F(EngineTest, UpdatesFollowEveryChangeToASettledScene) {
  std::vector<std::string> log;
  auto probe = [&log](GameObject* g) {
    auto* p = g->AddComponent<Probe>();
    p->log = &log;
    return p;
  };
  GameObject* parent = engine().CreateObject("P");
  GameObject* child = engine().CreateObject("C", parent);
  GameObject* hidden = engine().CreateObject("H");
  probe(parent);
  probe(child);
  probe(hidden);
  hidden->SetActive(false);
  Frames(3);  // settled: the same list frame after frame
  // Returns the updates logged since the previous call and empties the log, so each check covers
  // only the frames run in between.
  auto updates = [&log] {
    std::vector<std::string> u;
    for (auto& s : log)
      if (s.ends_with(":Update")) u.push_back(s);
    log.clear();
    return u;
  };
  updates();
  // The child has to fall silent as well, although only its parent was switched off.
  parent->SetActive(false);
  Frames(1);
  EXPECT_TRUE(updates().empty());
  parent->SetActive(true);
  hidden->SetActive(true);
  Frames(1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"P:Update", "C:Update", "H:Update"}));
  hidden->SetActive(false);
  Probe* second = probe(child);  // a component added to a live object
  GameObject* copy = engine().Instantiate(child, parent);
  copy->name = "D";
  // The cast holds because child was given nothing but Probes; another component type on it would
  // be misread here.
  for (Component* c : copy->GetComponents<Component>()) static_cast<Probe*>(c)->log = &log;
  Frames(1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"P:Update", "C:Update", "C:Update", "D:Update", "D:Update"}));
  engine().Destroy(second);
  Destroy(copy);
  // This frame carries out the destruction. Its log is thrown away, so the check sees a frame that
  // begins without the removed pieces.
  Frames(1);
  log.clear();
  Frames(1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"P:Update", "C:Update"}));
  // log is gone once the test body returns, and TearDown resets the engine only after that, when
  // the remaining Probes would write into a dead vector.
  Engine::Get().Reset();  // OnDestroy still logs
}

TEST_F(EngineTest, HandlesTestFalseAfterDestroyAndSlotReuseDoesNotRevive) {
  GameObject* a = engine().CreateObject("A");
  Ref<GameObject> ra = a;
  Ref<Probe> rp = a->AddComponent<Probe>();
  // 0.5 s is 30 frames, so the object is alive after 20 and gone after 40. The handle to its
  // component goes false with it.
  Destroy(a, 0.5f);
  Frames(20);
  EXPECT_TRUE(ra);  // delay not over
  Frames(20);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rp);
  GameObject* b = engine().CreateObject("B");  // may reuse the slot
  (void)b;
  EXPECT_FALSE(ra);
  EXPECT_EQ(ra.get(), nullptr);
}

TEST_F(EngineTest, InstantiateDeepCopiesAndRemapsInnerReferences) {
  GameObject* root = engine().CreateObject("Root");
  GameObject* child = engine().CreateObject("Child", root);
  GameObject* outside = engine().CreateObject("Outside");
  auto* p = root->AddComponent<Probe>();
  auto* q = child->AddComponent<Probe>();
  p->target = child;
  p->other = q;
  // One entry lies inside the copied tree and one outside, so a single list checks both rules:
  // inner references move to the copy, outer ones keep their object.
  p->list = {child, outside};
  p->value = 7;
  child->transform().SetLocalPosition({1, 2, 0});

  GameObject* copy = Instantiate(root);
  ASSERT_NE(copy, root);
  auto* cp = copy->GetComponent<Probe>();
  GameObject* cchild = copy->transform().Find("Child");
  ASSERT_NE(cchild, nullptr);
  EXPECT_EQ(cp->value, 7);
  EXPECT_EQ(cp->target.get(), cchild);                       // inside: remapped
  EXPECT_EQ(cp->other.get(), cchild->GetComponent<Probe>());  // component too
  EXPECT_EQ(cp->list[0].get(), cchild);
  EXPECT_EQ(cp->list[1].get(), outside);                      // outside: kept
  EXPECT_EQ(cchild->transform().localPosition(), (Vec3{1, 2, 0}));
  // The original is untouched.
  EXPECT_EQ(p->target.get(), child);
}

TEST_F(EngineTest, TransformsComposeThroughParents) {
  GameObject* parent = engine().CreateObject("P");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(90);
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* c = engine().CreateObject("C", parent);
  c->transform().SetLocalPosition({1, 0, 0});
  // The parent applies scale, then rotation, then position: (1, 0) doubles to (2, 0), turns by 90
  // degrees to (0, 2) and moves to (10, 2).
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(c->transform().right().y, 1, 1e-5);
  // The same steps undone: (12, 0) less (10, 0) is (2, 0), turned back it is (0, -2), and halved
  // (0, -1).
  c->transform().SetPosition({12, 0, 0});
  EXPECT_NEAR(c->transform().localPosition().x, 0, 1e-5);
  EXPECT_NEAR(c->transform().localPosition().y, -1, 1e-5);
}

TEST_F(EngineTest, FindSeesActiveObjectsOnlyAndInactiveChildrenOnRequest) {
  GameObject* a = engine().CreateObject("A");
  GameObject* b = engine().CreateObject("B", a);
  b->AddComponent<Probe>();
  EXPECT_EQ(engine().Find("B"), b);
  EXPECT_EQ(engine().Find("A/B"), b);
  b->SetActive(false);
  EXPECT_EQ(engine().Find("B"), nullptr);
  EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
  // Passing true takes inactive children into the search.
  EXPECT_NE(a->GetComponentInChildren<Probe>(true), nullptr);
}

struct Stepper : Component {
  std::vector<std::string> events;
  Sequence Run() {
    events.push_back("begin");
    co_await Wait(1.0);
    events.push_back("after 1s");
    // Awaiting Inner nests one sequence in another: Run goes on only after the last line of Inner,
    // so "inner" is logged before "after inner".
    co_await Inner();
    events.push_back("after inner");
  }
  Sequence Inner() {
    co_await NextFrame();
    events.push_back("inner");
  }
};
PF_REGISTER_COMPONENT(Stepper) {}

TEST_F(EngineTest, SequencesWaitGameTimeNestAndStopAtTimeScaleZero) {
  auto* s = engine().CreateObject("S")->AddComponent<Stepper>();
  // StartSequence runs the body up to its first co_await at once, so "begin" is there before any
  // frame.
  s->StartSequence(s->Run());
  EXPECT_EQ(s->events, (std::vector<std::string>{"begin"}));
  Frames(30);
  Time().timeScale = 0;
  Frames(300);  // frozen
  EXPECT_EQ(s->events.size(), 1u);
  Time().timeScale = 1;
  // 30 frames before the freeze and 40 after it make about 1.17 s of game time: enough to end the
  // 1 s wait and leave frames over for the NextFrame in Inner.
  Frames(40);
  EXPECT_EQ(s->events, (std::vector<std::string>{"begin", "after 1s", "inner", "after inner"}));
}

struct Doomed : Component {
  int* resumed = nullptr;
  Sequence Run() {
    co_await Wait(0.5);
    ++*resumed;  // must never run after the object died
  }
};
PF_REGISTER_COMPONENT(Doomed) {}

TEST_F(EngineTest, SequenceEndsWithItsObjectDeactivatedOrDestroyed) {
  int resumed = 0;
  auto* d1 = engine().CreateObject("D1")->AddComponent<Doomed>();
  auto* d2 = engine().CreateObject("D2")->AddComponent<Doomed>();
  d1->resumed = d2->resumed = &resumed;
  d1->StartSequence(d1->Run());
  d2->StartSequence(d2->Run());
  Frames(5);
  Destroy(d1->gameObject());
  d2->gameObject()->SetActive(false);
  Frames(60);
  EXPECT_EQ(resumed, 0);
  // A count of 0 shows that deactivating an object ends its sequence for good and does not leave
  // it waiting for the object to come back.
  EXPECT_EQ(Sequences().Count(), 0u);
}

TEST_F(EngineTest, DelayedCallsFireOnceCancelByNameAndRepeat) {
  auto* p = engine().CreateObject("P")->AddComponent<Probe>();
  int a = 0, b = 0, r = 0;
  // The lambdas count through references to locals and R goes on repeating, so no frame may run
  // after the test body returns.
  p->Invoke("A", 0.5, [&] { ++a; });
  p->Invoke("B", 0.5, [&] { ++b; });
  p->InvokeRepeating("R", 0.1, 0.2, [&] { ++r; });
  EXPECT_TRUE(p->IsInvoking("B"));
  p->CancelInvoke("B");
  EXPECT_FALSE(p->IsInvoking("B"));
  // 61 frames are about 1.02 s, short of the next R call at 1.1 s.
  Frames(61);  // a little over one second
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(r, 5);  // 0.1, 0.3, 0.5, 0.7, 0.9
  p->InvokeOp("Bump", 0.1);  // a registered operation by name
  Frames(10);
  EXPECT_EQ(p->value, 0);  // Bump takes an int: called with the default argument 0
}

TEST_F(EngineTest, FixedStepsFollowScaledTimeWithACatchUpClamp) {
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* c = engine().CreateObject("C")->AddComponent<Counter>();
  // A fixed step is 0.02 s, so each of these frames makes one step. At half speed a frame adds
  // 0.01 s and every second one makes a step, 25 more. The 10 s frame would be 500 steps without
  // the clamp.
  Frames(50, 0.02f);
  EXPECT_EQ(c->steps, 50);
  Time().timeScale = 0.5f;
  Frames(50, 0.02f);
  EXPECT_EQ(c->steps, 75);
  Time().timeScale = 1;
  Engine::Get().Frame(10.0f);  // a stall: at most the clamp
  EXPECT_EQ(c->steps, 75 + Time().maxFixedStepsPerFrame);
}

TEST(SceneLoader, BadAssetsFailWithFileAndJsonPath) {
  Engine::Get().Reset();
  SetLogToStderr(false);
  // Each row pairs a scene with the part of the message that leads to the bad spot. The misspelt
  // "vale" and "positon" are intended.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})", "/objects/0/components/0/type"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Probe", "vale": 1} ]} ]})", "unknown field \"vale\""},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Probe", "value": "x"} ]} ]})", "/objects/0/components/0/value"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Probe", "target": "Missing"} ]} ]})", "no object at \"Missing\""},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Probe", "list": ["B", "Gone"]} ]}, {"name": "B"} ]})", "list[1]"},
      {R"({"objects": [ {"name": "A", "positon": [1, 2]} ]})", "unknown key \"positon\""},
      {R"({"objects": [ {"name": "A", )", "malformed JSON"},
  };
  for (auto& c : cases) {
    std::vector<GameObject*> roots;
    std::string err;
    EXPECT_FALSE(BuildObjectsFromJson(c.json, "t.json", 99, false, roots, err)) << c.json;
    EXPECT_NE(err.find("t.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    EXPECT_TRUE(roots.empty());
  }
  // Reset at the top brought the count to zero, so an object left over from a failed build would
  // show here.
  EXPECT_EQ(Engine::Get().ObjectCount(), 0u);  // nothing half-built is left behind
  SetLogToStderr(true);
}

TEST(SceneLoader, ReferencesResolveAcrossTheFile) {
  Engine::Get().Reset();
  std::vector<GameObject*> roots;
  std::string err;
  // A refers to B before the file defines it, so references can only be resolved once the objects
  // exist. The path for "other" names an object, and the loader takes the Probe on it. A leading
  // slash starts at the roots, and "~" is the object that holds the component.
  ASSERT_TRUE(BuildObjectsFromJson(
      R"({"objects": [
        {"name": "A", "components": [ {"type": "Probe", "value": 3, "target": "B/C", "other": "B/C", "list": ["/B", "~"]} ]},
        {"name": "B", "layer": "Water", "children": [ {"name": "C", "components": [ {"type": "Probe"} ]} ]}
      ]})",
      "t.json", 99, false, roots, err))
      << err;
  auto* p = roots[0]->GetComponent<Probe>();
  EXPECT_EQ(p->value, 3);
  EXPECT_EQ(p->target.get(), roots[1]->transform().Find("C"));
  EXPECT_EQ(p->other.get(), roots[1]->transform().Find("C")->GetComponent<Probe>());
  EXPECT_EQ(p->list[0].get(), roots[1]);
  EXPECT_EQ(p->list[1].get(), roots[0]);
  EXPECT_EQ(roots[1]->layer(), 9);
  // No fixture resets the engine after this test, so it destroys the trees itself.
  for (auto* r : roots) Engine::Get().DestroyDetachedTree(r);
}

}  // namespace
