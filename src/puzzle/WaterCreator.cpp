/*
 * Start lays out a block of liquid drops through FillLiquidBlock, a free function that other
 * makers can call with their own settings; Update then pours single drops for as long as isPipe is
 * set. The two share the drop template but not the gravity: block water takes GScale, block lava a
 * fixed 4 and stream drops 1. ValidLiquidBlock is hooked into the component's registration to
 * bound the block's size and gravity.
 */
#include "puzzle/WaterCreator.h"

#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "puzzle/WaterCollision.h"

using namespace pf;

PF_REGISTER_COMPONENT(WaterCreator) {
  t.Field("waterParticle", &WaterCreator::waterParticle);
  t.Field("waterContainer", &WaterCreator::waterContainer);
  t.Field("lavaParticleRef", &WaterCreator::lavaParticleRef);
  t.Field("lavaSmokeRef", &WaterCreator::lavaSmokeRef);
  t.Field("_liquidType", &WaterCreator::_liquidType);
  t.Field("rows", &WaterCreator::rows);
  t.Field("columns", &WaterCreator::columns);
  t.Field("GScale", &WaterCreator::GScale);
  t.Field("isGasLevel", &WaterCreator::isGasLevel);
  t.Field("isPipe", &WaterCreator::isPipe);
  t.Validate([](const WaterCreator& w, std::string& err) { return ValidLiquidBlock(w.rows, w.columns, w.GScale, err); });
}

bool ValidLiquidBlock(int rows, int columns, int gScale, std::string& err) {
  if (rows < 0 || columns < 0 || rows > kMaxLiquidRowsOrColumns || columns > kMaxLiquidRowsOrColumns) {
    err = "rows and columns must be within 0.." + std::to_string(kMaxLiquidRowsOrColumns);
    return false;
  }
  // The range check above has to come first: it caps the product at 200 x 200 = 40000, so the
  // multiplication cannot overflow. 100 x 40 passes at exactly 4000 drops, 100 x 41 does not.
  if (rows * columns > kMaxLiquidDrops) {
    err = "rows x columns must be at most " + std::to_string(kMaxLiquidDrops) + " drops";
    return false;
  }
  if (gScale < -100 || gScale > 100) {
    err = "GScale must be within -100..100";
    return false;
  }
  return true;
}

namespace {

// Copies `tpl` under `parent` at `local`, placed before it wakes so its body starts there.
GameObject* CopyAt(GameObject* tpl, GameObject* parent, Vec3 local) {
  Vec2 w = parent ? parent->transform().TransformPoint(local.xy()) : local.xy();
  float z = (parent ? parent->transform().position().z : 0) + local.z;
  float rot = (parent ? parent->transform().rotation() : 0) + tpl->transform().localRotation();
  GameObject* copy = engine().Instantiate(tpl, {w.x, w.y, z}, rot, parent);
  if (copy) copy->transform().SetLocalPosition(local);
  return copy;
}

void SetGravity(GameObject* drop, float g) {
  if (auto* rb = drop->GetComponent<Rigidbody2D>()) rb->SetGravityScale(g);
  else LogError("liquid drop \"" + drop->name + "\" has no Rigidbody2D");
}

}  // namespace

void FillLiquidBlock(GameObject* parent, GameObject* drop, liquidType type, int rows, int columns, int gScale,
                     bool isGasLevel, GameObject* lavaGlow, GameObject* lavaSmoke) {
  if (!drop) {
    if (rows > 0 && columns > 0) LogError("liquid block under \"" + parent->name + "\" has no drop template");
    return;
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      GameObject* d = CopyAt(drop, parent, {static_cast<float>(column), static_cast<float>(-row), 0});
      if (!d) return;
      if (type == liquidType::water) {
        // GScale 1 becomes a gravity scale of 10; a negative one turns the pull around.
        SetGravity(d, static_cast<float>(gScale) * 10.0f);
        if (isGasLevel) d->AddComponent<WaterCollision>();
      } else {
        // With 8 rows and 5 columns the glow goes on row 6, column 2, and the smoke on row 0,
        // column 2. Both are children of their drop and move with it. A single row puts both on
        // the same drop.
        int mid = columns / 2;
        if (column == mid && row == static_cast<int>(rows * 0.75f) && lavaGlow) CopyAt(lavaGlow, d, {});
        if (row == 0 && column == mid && lavaSmoke) CopyAt(lavaSmoke, d, {});
        SetGravity(d, 4.0f);
      }
    }
  }
}

void WaterCreator::Start() {
  FillLiquidBlock(gameObject(), waterParticle.get(), _liquidType, rows, columns, GScale, isGasLevel,
                  lavaParticleRef.get(), lavaSmokeRef.get());
}

void WaterCreator::Update() {
  if (!isPipe) return;
  interval += Time().deltaTime;
  if (interval < 0.2f) return;
  GameObject* tpl = waterParticle.get();
  // Without a template the clock keeps its value, so the first drop comes in the first frame that
  // has one.
  if (!tpl) return;
  GameObject* container = waterContainer.get();
  Vec3 at = transform().position();
  GameObject* d = engine().Instantiate(tpl, at, tpl->transform().localRotation(), container);
  if (!d) return;
  d->transform().SetPosition(at);
  d->transform().SetLocalScale({2.5f, 2.5f, 2.5f});
  SetGravity(d, 1.0f);
  interval = 0;
  // A running stream holds about 25 drops at most.
  pf::Destroy(d, 5.0f);
}
