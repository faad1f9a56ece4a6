// The fish and the enemies: what touches them through real contacts and gas
// particles, the boss region and the fish handler.
#include "game/GameEnums.h"
#include "puzzle/Enemy.h"
#include "puzzle/EnemyTrigger.h"
#include "puzzle/GasPoison.h"
#include "puzzle/GoalHazardFixture.h"
#include "puzzle/PinPuller.h"

using namespace pf;

namespace {

// Plays out what happens when gas, lava, bombs, thorns, enemies and bosses meet the fish, an enemy
// or a trigger region. Tests hang their pieces under the inactive layout, call StartLevel to
// switch it on, and then set a velocity or emit a particle so that a simulated contact does the
// rest. Results are read from the static verdict in GameManager, the hit counters, the active
// looks and the effect copies. Timed removals are measured from the moment of the hit.
class FishEnemyTest : public GoalHazardFixture {
 protected:
  void SetUp() override {
    GoalHazardFixture::SetUp();
    // Twenty water drops and no lava, so a test can win with ten drops and any lava present is its
    // own. This also creates the layout that MakeGas and MakeEnemy use as parent.
    BuildScene(20, 0);
  }
  // A gas cloud at `pos` that shoots one particle at a time towards `dir`.
  ParticleSystem* MakeGas(Vec2 pos, Vec2 dir, float lifetimeLoss = 1, float bounce = 0) {
    GameObject* g = engine().CreateObject("PoisonGas", layout);
    g->transform().SetPosition(pos);
    auto* ps = g->AddComponent<ParticleSystem>();
    // Neither autoplay nor a rate: particles come from Emit alone, so one shot can be matched to
    // one hit.
    ps->playOnAwake = false;
    ps->loop = false;
    ps->rateOverTime = 0;
    // At 8 units a second the usual 3.5 units from the cloud to the target's edge take about 0.44
    // seconds, well inside the second that Shoot allows.
    ps->startSpeed = 8;
    ps->startLifetime = 3;
    ps->direction = dir;
    ps->spreadAngle = 0;
    ps->collisionEnabled = true;
    ps->lifetimeLoss = lifetimeLoss;
    ps->bounce = bounce;
    ps->maxParticles = 50;
    g->AddComponent<GasPoison>()->freezeFish = false;
    return ps;
  }
  // One particle shot; runs until `hits` moves (or a second passes).
  static void Shoot(ParticleSystem* ps, const int& hits) {
    // `hits` is a reference to the live counter, so the copy taken here is what reveals the
    // change. A shot that misses ends by timeout, and the caller's check on the count then fails.
    int before = hits;
    ps->Emit(1);
    RunUntil([&] { return hits != before; }, 1);
  }
  // Plain pointers, valid while the enemy lives. Tests that wait for its removal keep a Ref to the
  // object as well.
  struct EnemyParts {
    GameObject* obj;
    Enemy* enemy;
    GameObject* normal;
    GameObject* sad;
  };
  EnemyParts MakeEnemy(Vec2 pos, const std::string& name = "Crab") {
    GameObject* e = engine().CreateObject(name, layout);
    e->tag = "Enemy";
    e->transform().SetPosition(pos);
    // Without gravity the enemy stays where it was put until a test moves it.
    Body(e, RigidbodyType2D::Dynamic, 0);
    e->AddComponent<CircleCollider2D>()->radius = 0.5f;
    GameObject* normal = engine().CreateObject("Normal", e);
    normal->AddComponent<SpriteRenderer>();
    GameObject* sad = engine().CreateObject("Sad", e);
    sad->AddComponent<SpriteRenderer>();
    auto* en = e->AddComponent<Enemy>();
    // The two looks are child objects, and defeat is visible as a swap of which one is active.
    en->normal = normal;
    en->sad = sad;
    en->burnClr = Color(1, 0, 0, 1);
    return {e, en, normal, sad};
  }
};

TEST_F(FishEnemyTest, FifthGasHitPoisonsTheFishOnce) {
  ParticleSystem* gas = MakeGas({-4, 3}, {1, 0});
  StartLevel();
  for (int i = 1; i <= 4; ++i) {
    Shoot(gas, fish->hits);
    // Stops at the first shot that is not counted exactly once; otherwise the fifth-hit checks
    // below would mean nothing.
    ASSERT_EQ(fish->hits, i);
  }
  // Leaves time for a delayed reaction to the fourth hit to show up before ruling it out.
  Run(0.5);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  EXPECT_TRUE(GameManager::gameActive);
  EXPECT_FALSE(FishSad());
  EXPECT_FALSE(fish->burnStarted);

  Shoot(gas, fish->hits);
  EXPECT_EQ(fish->hits, 5);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  EXPECT_TRUE(FishSad());
  EXPECT_TRUE(fish->burnStarted);
  Color before = fishObj->GetComponent<SpriteRenderer>()->color;
  Run(0.5);
  EXPECT_NE(fishObj->GetComponent<SpriteRenderer>()->color, before);  // pulsing towards the burn colour

  Shoot(gas, fish->hits);
  Shoot(gas, fish->hits);
  EXPECT_EQ(fish->hits, 7);
  // The counter goes on to 7, but the vibration that comes with a failure must not repeat.
  EXPECT_EQ(Vibrations(), 1);  // failed once
}

TEST_F(FishEnemyTest, GasStillCountsAfterAWinButDoesNotTurnIt) {
  ParticleSystem* gas = MakeGas({-4, 3}, {1, 0});
  StartLevel();
  SendWater(10);
  ASSERT_TRUE(WaterTrigger::isSuccess);
  // One more than the five hits that would poison the fish before a win.
  for (int i = 0; i < 6; ++i) Shoot(gas, fish->hits);
  EXPECT_EQ(fish->hits, 6);
  EXPECT_FALSE(FishSad());
  // The win verdict comes a few seconds after the water does, so wait until it has been given.
  Run(4);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(Vibrations(), 0);
}

TEST_F(FishEnemyTest, LavaOnTheFishOnlyShowsTheLavaEffect) {
  // Parked 1.5 units above the fish without gravity, so that it cannot land during the second
  // before play begins.
  Ref<GameObject> lava = Drop(layout, 11, {0, 4.5f}, 0);
  StartLevel();
  lava->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  RunUntil([] { return !Copies("LavaFX").empty(); }, 2);
  EXPECT_FALSE(Copies("LavaFX").empty());
  Run(1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  EXPECT_TRUE(GameManager::gameActive);
  // Unlike on an enemy, the drop is not used up by touching the fish.
  EXPECT_TRUE(lava);
}

struct Toucher {
  const char* name;
  const char* tag;
  // Whether the touch must lose the level; the lava effect is expected in the same cases.
  bool fails;
};
class FishToucherTest : public FishEnemyTest, public ::testing::WithParamInterface<Toucher> {};

TEST_P(FishToucherTest, EnemiesAndBossesFailTheLevelOthersDoNot) {
  const Toucher c = GetParam();
  GameObject* t = engine().CreateObject(c.name, layout);
  t->tag = c.tag;
  t->transform().SetPosition({0, 5});
  Body(t, RigidbodyType2D::Dynamic, 0);
  t->AddComponent<CircleCollider2D>()->radius = 0.4f;
  StartLevel();
  // The gap is 5 - 3 - 0.5 - 0.4 = 1.1 units, so contact comes after about 0.28 seconds. For the
  // rock the wait below runs its full second, which proves that the touch brought no verdict.
  t->GetComponent<Rigidbody2D>()->SetVelocity({0, -4});
  RunUntil([] { return GameManager::verdict != GameManager::Verdict::None; }, 1);
  EXPECT_EQ(GameManager::verdict == GameManager::Verdict::Lost, c.fails) << c.name;
  EXPECT_EQ(Copies("LavaFX").empty(), !c.fails) << c.name;
  EXPECT_TRUE(Ref<GameObject>(fishObj));
}

INSTANTIATE_TEST_SUITE_P(Touchers, FishToucherTest,
                         ::testing::Values(Toucher{"Crab", "Enemy", true}, Toucher{"Octopus", "", true},
                                           Toucher{"Bossbody", "", true}, Toucher{"Rock", "", false}));

TEST_F(FishEnemyTest, NothingTouchingTheFishCountsWhileThePlayIsNotRunning) {
  GameObject* t = engine().CreateObject("Crab", layout);
  t->tag = "Enemy";
  t->transform().SetPosition({0, 5});
  Body(t, RigidbodyType2D::Dynamic, 0);
  t->AddComponent<CircleCollider2D>()->radius = 0.4f;
  StartLevel();
  // Set after StartLevel, which itself asserts that play is running. The crab then makes the same
  // approach as in the toucher test and arrives well within the second.
  GameManager::gameActive = false;
  t->GetComponent<Rigidbody2D>()->SetVelocity({0, -4});
  Run(1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  EXPECT_TRUE(Copies("LavaFX").empty());
}

TEST_F(FishEnemyTest, BombOnTheFishBlowsBothUpAndFails) {
  Ref<GameObject> bomb = engine().CreateObject("Bomb", layout);
  bomb->tag = "Bomb";
  bomb->transform().SetPosition({0, 5});
  Body(bomb.get(), RigidbodyType2D::Dynamic, 0);
  bomb->AddComponent<CircleCollider2D>()->radius = 0.4f;
  // Both objects are destroyed later in the test, so they are watched through Refs.
  Ref<GameObject> f = fishObj;
  StartLevel();
  bomb->GetComponent<Rigidbody2D>()->SetVelocity({0, -4});
  double hit = RunUntil([] { return GameManager::verdict != GameManager::Verdict::None; }, 2);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  EXPECT_TRUE(fish->burnStarted);
  ASSERT_EQ(Copies("BlastFX").size(), 1u);
  // The blast belongs at the bomb, not at the centre of the fish.
  EXPECT_NEAR(Copies("BlastFX")[0]->transform().position().y, bomb->transform().position().y, 0.2f);
  // Checking at 0.9 and 1.1 seconds after the hit pins the removal of both to about one second.
  RunUntil([&] { return Time().time >= hit + 0.9; });
  EXPECT_TRUE(f);
  EXPECT_TRUE(bomb);
  RunUntil([&] { return Time().time >= hit + 1.1; });
  EXPECT_FALSE(f);
  EXPECT_FALSE(bomb);
}

enum class Killer { Lava, Thorn, Bomb };
struct KillCase {
  Killer killer;
  // Seconds from the start of the burn until the enemy is gone.
  double removedAfter;
};
class EnemyKillTest : public FishEnemyTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(EnemyKillTest, LavaThornsAndBombsDefeatAnEnemy) {
  const KillCase c = GetParam();
  EnemyParts e = MakeEnemy({20, 0});
  Ref<GameObject> enemy = e.obj;
  Ref<GameObject> killer;
  if (c.killer == Killer::Lava) {
    killer = Drop(layout, 11, {20, 1}, 0);
  } else if (c.killer == Killer::Thorn) {
    // The spikes get no rigid body, so in this case it is the enemy that has to move.
    killer = Box("Spikes", layout, {20, 1.2f}, {2, 0.3f});
    killer->tag = "Thorn";
  } else {
    killer = engine().CreateObject("Bomb", layout);
    killer->tag = "Bomb";
    killer->transform().SetPosition({20, 1.2f});
    Body(killer.get(), RigidbodyType2D::Dynamic, 0);
    killer->AddComponent<CircleCollider2D>()->radius = 0.3f;
  }
  StartLevel();
  EXPECT_TRUE(e.normal->activeSelf());
  EXPECT_FALSE(e.sad->activeSelf());
  // Upwards into the spikes, with a gap of 1.05 - 0.5 = 0.55 units; the lava drop and the bomb are
  // sent down instead.
  if (c.killer == Killer::Thorn) enemy->GetComponent<Rigidbody2D>()->SetVelocity({0, 3});
  else killer->GetComponent<Rigidbody2D>()->SetVelocity({0, -3});
  double hit = RunUntil([&] { return e.enemy->burnStarted; }, 2);
  ASSERT_TRUE(e.enemy->burnStarted);
  EXPECT_FALSE(e.normal->activeSelf());
  EXPECT_TRUE(e.sad->activeSelf());
  EXPECT_TRUE(IsTweening(e.sad));  // the defeated look flashes
  // A few frames for the drop's removal and the effects to take place.
  Run(0.05);
  if (c.killer == Killer::Lava) {
    EXPECT_FALSE(killer);  // the drop is used up at once
  }
  if (c.killer == Killer::Bomb) {
    EXPECT_EQ(Copies("BlastFX").size(), 1u);
  } else {
    EXPECT_FALSE(Copies("LavaFX").empty());
  }
  // The window is 0.1 seconds to either side: for lava the enemy must still exist at 3.9 and be
  // gone at 4.1.
  RunUntil([&] { return Time().time >= hit + c.removedAfter - 0.1; });
  EXPECT_TRUE(enemy);
  RunUntil([&] { return Time().time >= hit + c.removedAfter + 0.1; });
  EXPECT_FALSE(enemy);
  if (c.killer == Killer::Bomb) {
    EXPECT_FALSE(killer);
  }
  if (c.killer == Killer::Thorn) {
    EXPECT_TRUE(killer);  // thorns stay
  }
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);  // an enemy's end is no verdict
}

INSTANTIATE_TEST_SUITE_P(Killers, EnemyKillTest,
                         ::testing::Values(KillCase{Killer::Lava, 4.0}, KillCase{Killer::Thorn, 4.0},
                                           KillCase{Killer::Bomb, 1.0}));

TEST_F(FishEnemyTest, CountedGasHitsDefeatAnEnemyAtTheThirdAndTheGasGoesAfter) {
  EnemyParts e = MakeEnemy({20, 0});
  // Switches on counting up to three hits. Without it a single particle is enough, as the next
  // test shows.
  e.enemy->normalHitEnabled = true;
  Ref<GameObject> enemy = e.obj;
  ParticleSystem* gasPs = MakeGas({16, 0}, {1, 0});
  Ref<GameObject> gas = gasPs->gameObject();
  StartLevel();
  Shoot(gasPs, e.enemy->hits);
  Shoot(gasPs, e.enemy->hits);
  EXPECT_EQ(e.enemy->hits, 2);
  EXPECT_FALSE(e.enemy->burnStarted);
  EXPECT_TRUE(e.normal->activeSelf());
  Shoot(gasPs, e.enemy->hits);
  // Shoot returns as soon as the counter moves, so this is the time of the third hit.
  double third = Time().time;
  EXPECT_TRUE(e.enemy->burnStarted);
  EXPECT_TRUE(e.sad->activeSelf());
  // The enemy remembers the cloud that hit it, which goes about one second after the enemy does.
  EXPECT_EQ(e.enemy->gasObj.get(), gas.get());
  RunUntil([&] { return Time().time >= third + 0.9; });
  EXPECT_TRUE(enemy);
  RunUntil([&] { return Time().time >= third + 1.1; });
  EXPECT_FALSE(enemy);
  EXPECT_TRUE(gas);
  RunUntil([&] { return Time().time >= third + 2.1; });
  EXPECT_FALSE(gas);
}

TEST_F(FishEnemyTest, NearGasParticleDefeatsAnEnemyAndIsUsedUp) {
  EnemyParts e = MakeEnemy({20, 0});
  Ref<GameObject> enemy = e.obj;
  // Bouncy particles that would survive the hit on their own.
  ParticleSystem* gasPs = MakeGas({17, 0}, {1, 0}, 0, 1);
  Ref<GameObject> gas = gasPs->gameObject();
  StartLevel();
  gasPs->Emit(1);
  // Confirms that there was a particle to lose; otherwise the zero count later would prove
  // nothing.
  ASSERT_EQ(gasPs->particleCount(), 1);
  double hit = RunUntil([&] { return e.enemy->burnStarted; }, 1);
  ASSERT_TRUE(e.enemy->burnStarted);
  EXPECT_EQ(e.enemy->hits, 1);
  EXPECT_TRUE(e.sad->activeSelf());
  Run(0.05);
  EXPECT_EQ(gasPs->particleCount(), 0);  // the particle that hit is gone
  RunUntil([&] { return Time().time >= hit + 1.1; });
  EXPECT_FALSE(enemy);
  RunUntil([&] { return Time().time >= hit + 2.1; });
  EXPECT_FALSE(gas);
}

TEST_F(FishEnemyTest, EnemyMovesOnlyWhileItsPinIsOut) {
  EnemyParts e = MakeEnemy({20, 0});
  GameObject* pinObj = engine().CreateObject("Pin", layout);
  auto* pin = pinObj->AddComponent<PinPuller>();
  pin->targetPoint = pinObj;
  e.enemy->pinLinked = pin;
  // Kinematic, so the tween sets the path and physics does not push the enemy about.
  e.obj->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  StartLevel();
  // Four units in two seconds is 2 units a second, so half a second of free movement should give
  // about one unit.
  PlayTween(MoveX(e.obj, 24, 2).SetEase(Ease::Linear).SetLoops(-1, LoopType::PingPong));
  // The tween is already started here, yet the enemy must not leave x = 20 while the pin is in.
  Run(0.5);
  EXPECT_FLOAT_EQ(e.obj->transform().position().x, 20);
  // Set directly in place of a real pull of the pin.
  pin->_switch = true;
  Run(0.5);
  float moved = e.obj->transform().position().x;
  EXPECT_GT(moved, 20.5f);
  pin->_switch = false;
  Run(0.5);
  EXPECT_NEAR(e.obj->transform().position().x, moved, 0.05f);
}

TEST_F(FishEnemyTest, BossEnteringTheRegionFailsOnceOthersAreIgnored) {
  // A trigger covering x 18 to 22 and y -1 to 1; both the rock and the boss fall into it.
  GameObject* region = Box("BossZone", layout, {20, 0}, {4, 2}, true);
  region->AddComponent<EnemyTrigger>();
  Ref<GameObject> rock = Drop(layout, 0, {19, 2}, 0);
  rock->name = "Rock";
  GameObject* boss = engine().CreateObject("Boss", layout);
  boss->transform().SetPosition({21, 3});
  Body(boss, RigidbodyType2D::Dynamic, 0);
  boss->AddComponent<CircleCollider2D>()->radius = 0.3f;
  // Has a collider but no body of its own, so it moves with the boss, half a unit higher.
  GameObject* bossBody = engine().CreateObject("Bossbody", boss);
  bossBody->transform().SetLocalPosition({0, 0.5f});
  bossBody->AddComponent<CircleCollider2D>()->radius = 0.3f;
  StartLevel();
  rock->GetComponent<Rigidbody2D>()->SetVelocity({0, -3});
  Run(1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  EXPECT_TRUE(Copies("LavaFX").empty());
  boss->GetComponent<Rigidbody2D>()->SetVelocity({0, -3});
  RunUntil([] { return GameManager::verdict != GameManager::Verdict::None; }, 2);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  // At 3 units a second the upper collider enters about 0.17 seconds after the lower one, so this
  // wait takes in both.
  Run(0.3);
  EXPECT_EQ(Copies("LavaFX").size(), 2u);  // each boss collider shows the effect
  Run(1);
  EXPECT_EQ(Vibrations(), 1);              // but the level fails once
}

TEST_F(FishEnemyTest, HandlerShowsTheSelectedFishAndCarriesTheGoalOnADynamicFish) {
  GameObject* second = engine().CreateObject("Clownfish", fishes->gameObject());
  second->AddComponent<Fish>();
  second->AddComponent<SpriteRenderer>();
  Body(second, RigidbodyType2D::Dynamic, 0);
  fishes->fishes.push_back(second);
  fishes->isFishDynamic = true;
  fishes->waterTrigger = goalObj;
  // An index into the list, counted from zero: 1 is the fish just added. It is static and has to
  // be set before StartLevel switches the handler on.
  FishesHandler::selectedFish = 1;
  StartLevel();
  EXPECT_FALSE(fishObj->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(gm->fish.get(), second->GetComponent<Fish>());
  EXPECT_TRUE(second->GetComponent<Rigidbody2D>()->constraints & FreezeRotation);
  EXPECT_EQ(goalObj->transform().parent(), second);
  // The goal gets a new parent but keeps its world position, the y = -5 that BuildScene gave it.
  EXPECT_NEAR(goalObj->transform().position().y, -5, 1e-4f);  // kept where it was
}

TEST_F(FishEnemyTest, UnlockPageShowsTheNewestFishClampedToTheCollection) {
  // With three fish the valid indexes are 0 to 2, so a stored 7 shows the last fish and -3 the
  // first.
  struct Case { int stored; size_t shown; } cases[] = {{1, 1}, {7, 2}, {-3, 0}};
  std::vector<GameObject*> all = {fishObj};
  GameObject* page = engine().CreateObject("UnlockPage");
  // Kept inactive while it is being filled, so the handler is fully set up before it is first
  // enabled.
  page->SetActive(false);
  for (int i = 1; i < 3; ++i) {
    GameObject* f = engine().CreateObject("Fish" + std::to_string(i), page);
    f->AddComponent<Fish>();
    f->AddComponent<Animator>();
    all.push_back(f);
  }
  fishObj->transform().SetParent(page);
  auto* h = page->AddComponent<FishesHandler>();
  h->isInagame = false;
  h->fishUnlockPage = true;
  h->fishes = {all[0], all[1], all[2]};
  for (auto c : cases) {
    Settings().SetInt(GameEnums::fishesAvailable, c.stored);
    // Enabling the page is what makes it read the stored number, hence the switch off at the end
    // of each round.
    page->SetActive(true);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->activeSelf(), i == c.shown) << c.stored;
    Animator* a = all[c.shown]->GetComponent<Animator>();
    EXPECT_TRUE(a->GetBool("Happy"));
    EXPECT_FALSE(a->GetBool("Sad"));
    page->SetActive(false);
  }
}

TEST_F(FishEnemyTest, HappyFishIsSeeThroughAndGetsItsSecondCollider) {
  auto* extra = fishObj->AddComponent<BoxCollider2D>();
  fish->secondaryCollider = extra;
  StartLevel();
  // The extra collider starts out enabled when added; starting the level turns it off, and the win
  // at ten of twenty drops turns it on again.
  EXPECT_FALSE(extra->enabled());
  SendWater(10);
  EXPECT_TRUE(extra->enabled());
  EXPECT_FLOAT_EQ(fishObj->GetComponent<SpriteRenderer>()->color.a, 0.65f);
}

}  // namespace
