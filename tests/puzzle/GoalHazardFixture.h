#pragma once
// A small level scene built in code for the goal, hazard and fish tests: a
// controller whose one layout holds a goal bowl, a fish in a fish handler, the
// pages object with three stars, a sound manager, and effect templates whose
// copies the tests count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "puzzle/Fish.h"
#include "puzzle/FishesHandler.h"
#include "puzzle/WaterTrigger.h"
#include "services/SoundManager.h"
#include "ui/UiHandler.h"
#include "support/TestSupport.h"

class GoalHazardFixture : public pf::test::SceneTest {
 protected:
  pf::GameObject* layout = nullptr;
  pf::GameObject* goalObj = nullptr;
  WaterTrigger* goal = nullptr;
  pf::GameObject* waterRoot = nullptr;
  pf::GameObject* lavaRoot = nullptr;
  pf::GameObject* fishObj = nullptr;
  Fish* fish = nullptr;
  FishesHandler* fishes = nullptr;
  UiHandler* ui = nullptr;
  std::vector<pf::GameObject*> stars;
  pf::GameObject* pageFail = nullptr;
  pf::GameObject* pageComplete = nullptr;
  SoundManager* sound = nullptr;
  GameManager* gm = nullptr;
  // Effect templates, by the name their copies carry.
  pf::GameObject* fxRoot = nullptr;

  void SetUp() override {
    using namespace pf;
    SceneTest::SetUp();
    InstallPhysics();
    InstallParticles();
    InstallTweens();
    InstallAudio(true);
    InstallRenderComponents();
    engine().SetInputHook([] { Input().BeginFrame(); });
  }
  static void PressF() {
    pf::Input().Push({pf::InputEvent::Type::KeyDown, {}, pf::Key::F});
    pf::engine().Frame(1.0f / 60);
    pf::Input().Push({pf::InputEvent::Type::KeyUp, {}, pf::Key::F});
    pf::engine().Frame(1.0f / 60);
  }

  static pf::GameObject* Box(const std::string& name, pf::GameObject* parent, pf::Vec2 pos, pf::Vec2 size,
                             bool trigger = false) {
    pf::GameObject* o = pf::engine().CreateObject(name, parent);
    o->transform().SetPosition(pos);
    auto* c = o->AddComponent<pf::BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  static pf::Rigidbody2D* Body(pf::GameObject* o, pf::RigidbodyType2D type = pf::RigidbodyType2D::Dynamic,
                               float gravity = 1) {
    auto* rb = o->AddComponent<pf::Rigidbody2D>();
    rb->bodyType = type;
    rb->gravityScale = gravity;
    return rb;
  }
  // A drop on `layer` (9 water, 11 lava) under `parent`.
  static pf::GameObject* Drop(pf::GameObject* parent, int layer, pf::Vec2 pos, float gravity = 0) {
    pf::GameObject* o = pf::engine().CreateObject(layer == 11 ? "LavaDrop" : "WaterDrop", parent);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    Body(o, pf::RigidbodyType2D::Dynamic, gravity);
    o->AddComponent<pf::CircleCollider2D>()->radius = 0.12f;
    return o;
  }
  // An effect that waits to be played; `selfRemoving` for templates whose copies go when done.
  static pf::GameObject* Effect(const std::string& name, pf::GameObject* parent, bool selfRemoving = true) {
    pf::GameObject* o = pf::engine().CreateObject(name, parent);
    auto* ps = o->AddComponent<pf::ParticleSystem>();
    ps->playOnAwake = false;
    ps->duration = 0.5f;
    ps->startLifetime = 0.3f;
    ps->destroyWhenDone = selfRemoving;
    return o;
  }
  // Live copies of an effect (by its name) that the game placed.
  static std::vector<pf::GameObject*> Copies(const std::string& name) {
    std::vector<pf::GameObject*> out;
    for (pf::GameObject* r : pf::engine().Roots())
      if (r->name.rfind(name, 0) == 0 && !r->IsDying()) out.push_back(r);
    return out;
  }

  // Builds everything but the controller; tests add their pieces to `layout`
  // (inactive until the controller switches it on), then call StartLevel().
  void BuildScene(int waterDrops, int lavaDrops) {
    using namespace pf;
    fxRoot = engine().CreateObject("FX");
    fxRoot->SetActive(false);
    Effect("SplashFX", fxRoot);
    Effect("LavaFX", fxRoot);
    Effect("LavaWaterFX", fxRoot);
    Effect("BlastFX", fxRoot);

    layout = engine().CreateObject("Level1");
    layout->SetActive(false);
    // The bowl: a trigger region over a floor.
    goalObj = Box("Goal", layout, {0, -5}, {6, 2}, true);
    goal = goalObj->AddComponent<WaterTrigger>();
    Box("Floor", layout, {0, -6.2f}, {8, 0.4f});
    waterRoot = engine().CreateObject("Water", layout);
    lavaRoot = engine().CreateObject("Lava", layout);
    for (int i = 0; i < waterDrops; ++i) Drop(waterRoot, 9, ParkedSpot(i, 5));
    for (int i = 0; i < lavaDrops; ++i) Drop(lavaRoot, 11, ParkedSpot(i, 8));

    GameObject* fh = engine().CreateObject("Fishes");
    fh->SetActive(false);
    fishes = fh->AddComponent<FishesHandler>();
    fishObj = engine().CreateObject("Goldfish", fh);
    fishObj->transform().SetPosition({0, 3});
    fish = fishObj->AddComponent<Fish>();
    auto* sr = fishObj->AddComponent<SpriteRenderer>();
    sr->shape = ShapeKind::Ellipse;
    sr->color = Color(1, 0.6f, 0.2f, 1);
    auto* anim = fishObj->AddComponent<Animator>();
    (void)anim;
    Body(fishObj, RigidbodyType2D::Kinematic, 0);
    fishObj->AddComponent<CircleCollider2D>()->radius = 0.5f;
    fishes->fishes = {fishObj};

    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->SetActive(false);
    ui = canvas->AddComponent<UiHandler>();
    GameObject* inGame = engine().CreateObject("InGame", canvas);
    pageFail = engine().CreateObject("Fail", canvas);
    pageComplete = engine().CreateObject("Complete", canvas);
    for (GameObject* p : {pageFail, pageComplete}) p->SetActive(false);
    ui->pages = {inGame, pageFail, pageComplete};
    for (int i = 0; i < 3; ++i) {
      GameObject* s = engine().CreateObject("Star" + std::to_string(i), inGame);
      s->SetActive(false);
      stars.push_back(s);
      ui->stars.push_back(s);
    }

    GameObject* sm = engine().CreateObject("SoundManager");
    sm->SetActive(false);
    GameObject* s2 = engine().CreateObject("Source2", sm);
    s2->AddComponent<AudioSource>();
    GameObject* s3 = engine().CreateObject("Source3", sm);
    s3->AddComponent<AudioSource>();
    sound = sm->AddComponent<SoundManager>();
    sound->PlayMusicDefault = false;
    sound->SOURCE2 = s2->GetComponent<AudioSource>();
    sound->SOURCE3 = s3->GetComponent<AudioSource>();
    sound->source2clips = {"win", "lava_water"};
    sound->source3clips = {"button_click", "pin_pull", "fish_happy", "fish_very_sad"};
  }

  // Parking places above the bowl: drops float there (gravity 0) until sent.
  static pf::Vec2 ParkedSpot(int i, float y) { return {-4.5f + 0.4f * static_cast<float>(i % 24), y + 0.4f * static_cast<float>(i / 24)}; }
  // A free spot inside the bowl for the k-th drop sent.
  static pf::Vec2 BowlSpot(int k) { return {-2.6f + 0.35f * static_cast<float>(k % 15), -4.3f - 0.3f * static_cast<float>(k / 15 % 3)}; }

  // Switches on the controller (which switches the layout on) and plays to the
  // moment the goal has counted its drops.
  void StartLevel() {
    StartController();
    Run(1.05);
    ASSERT_TRUE(GameManager::gameActive);
  }
  // Only switches the controller on: play begins one second later.
  void StartController() {
    using namespace pf;
    GameObject* sm = sound->gameObject();
    sm->SetActive(true);
    fishes->gameObject()->SetActive(true);
    ui->gameObject()->SetActive(true);
    GameObject* g = engine().CreateObject("GameManager");
    g->SetActive(false);
    gm = g->AddComponent<GameManager>();
    gm->levelsList = {layout};
    gm->_uiHandler = ui;
    gm->type = -1;  // no celebration swim: the fish stays where the tests put it
    gm->waterSplashEffect = fxRoot->transform().Find("SplashFX");
    gm->lavaEffect = fxRoot->transform().Find("LavaFX");
    gm->lavaWaterContactEffect = fxRoot->transform().Find("LavaWaterFX");
    gm->blastEffect = fxRoot->transform().Find("BlastFX");
    g->SetActive(true);
  }

  // Sends one parked drop into the bowl; it is counted on the next physics step.
  int sent_ = 0;
  void Send(pf::GameObject* drop) {
    drop->transform().SetPosition(BowlSpot(sent_++));
    if (auto* rb = drop->GetComponent<pf::Rigidbody2D>()) rb->SetGravityScale(1);
    Run(0.05);
  }
  void SendWater(int n) {
    for (int i = 0; i < n; ++i) Send(NextParked(waterRoot));
  }
  void SendLava(int n) {
    for (int i = 0; i < n; ++i) Send(NextParked(lavaRoot));
  }
  // The first drop of `root` still floating above the bowl.
  static pf::GameObject* NextParked(pf::GameObject* root) {
    for (pf::GameObject* d : root->transform().children())
      if (d->transform().position().y > 0) return d;
    ADD_FAILURE() << "no parked drop left under " << root->name;
    return root;
  }
  static int Vibrations() {
    int n = 0;
    for (const std::string& r : pf::OS::Get().Requests())
      if (r.rfind("vibrate", 0) == 0) ++n;
    return n;
  }
  bool FishSad() const {
    auto* a = fishObj->GetComponent<pf::Animator>();
    return a && a->GetBool("Sad");
  }
  bool FishHappy() const {
    auto* a = fishObj->GetComponent<pf::Animator>();
    return a && a->GetBool("Happy");
  }
};
