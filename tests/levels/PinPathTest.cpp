// Where pulled pins end, for every level: every pin a tap slides ends outside the view
// or hidden in the wall it was threaded through, and never over another pin, a tank
// wall or a ring it did not already pass through at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/store/settings.h"
#include "puzzle/PinPuller.h"

using namespace pf;

namespace {

constexpr float kViewX = 5.625f, kViewY = 10.0f;

bool InView(Vec2 p) { return std::fabs(p.x) < kViewX && std::fabs(p.y) < kViewY; }

// Points inside the pin's own colliders, on a grid fine enough for a 0.4-unit shaft.
std::vector<Vec2> PinPoints(GameObject* pin) {
  std::vector<Vec2> out;
  for (Collider2D* c : pin->GetComponents<Collider2D>()) {
    if (!c->enabled() || c->isTrigger) continue;
    Rect b = c->WorldBounds();
    for (float x = b.x + 0.05f; x < b.x + b.w; x += 0.1f)
      for (float y = b.y + 0.05f; y < b.y + b.h; y += 0.1f)
        if (c->OverlapPoint({x, y})) out.push_back({x, y});
  }
  return out;
}

// Solid scenery (walls, tanks, other pins) at a point; moving bodies and regions do not count.
std::vector<Collider2D*> SceneryAt(Vec2 p, GameObject* self) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : Physics2D::OverlapPointAll(p)) {
    GameObject* g = c->gameObject();
    if (g == self || c->isTrigger) continue;
    // Drops, stones, bombs, enemies, planks and gates that may fall all have bodies; pins too.
    if (c->attachedRigidbody() && !g->CompareTag("Pin")) continue;
    out.push_back(c);
  }
  return out;
}

TEST(PinPaths, PulledPinsEndOutOfTheWayInEveryLevel) {
  Engine::Get().Reset();
  SettingsStore::Close();
  SetLogToStderr(false);
  InstallGameServices(true);
  engine().SetInputHook([] { Input().BeginFrame(); });
  ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
  const int levels = static_cast<int>(GameManager::Instance->levelsList.size());
  for (int n = 1; n <= levels; ++n) {
    Settings().SetInt(GameEnums::levelsCompleted, n);
    ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    for (int i = 0; i < 75; ++i) engine().Frame(1.0f / 60);  // play starts after one second
    GameObject* layout = GameManager::Instance->CurrentLayout();
    ASSERT_NE(layout, nullptr);
    std::vector<PinPuller*> pins;
    for (PinPuller* p : layout->GetComponentsInChildren<PinPuller>())
      if (p->_pinType == pinType::puller && p->targetPoint) pins.push_back(p);
    // What each pin is threaded through at rest: its own walls may hide it later.
    std::vector<std::set<const Collider2D*>> threaded;
    for (PinPuller* p : pins) {
      std::set<const Collider2D*> walls;
      for (Vec2 q : PinPoints(p->gameObject()))
        for (Collider2D* c : SceneryAt(q, p->gameObject())) walls.insert(c);
      threaded.push_back(walls);
    }
    // Straight to where a pull ends: a level lost meanwhile would stop pins halfway.
    for (PinPuller* p : pins) p->transform().SetPosition(p->targetPoint->transform().position());
    for (int i = 0; i < 2; ++i) engine().Frame(1.0f / 60);
    for (size_t k = 0; k < pins.size(); ++k) {
      GameObject* pin = pins[k]->gameObject();
      std::set<std::string> over;
      int visible = 0;
      for (Vec2 q : PinPoints(pin)) {
        bool hidden = false;
        for (Collider2D* c : SceneryAt(q, pin)) {
          if (threaded[k].count(c) && !c->gameObject()->CompareTag("Pin")) hidden = true;
          else if (InView(q)) over.insert(c->gameObject()->name);
        }
        if (InView(q) && !hidden) ++visible;
      }
      std::ostringstream names;
      for (const std::string& s : over) names << s << ' ';
      EXPECT_TRUE(over.empty()) << "level " << n << ": pulled " << pin->name << " ends over " << names.str();
      EXPECT_EQ(visible, 0) << "level " << n << ": pulled " << pin->name << " stays in the play area";
    }
  }
  Engine::Get().Reset();
  SetLogToStderr(true);
}

}  // namespace
