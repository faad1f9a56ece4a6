/*
 * Lays out a grid of drops as children of this object, each set to the chosen state and given a
 * very long life. An empty grid makes nothing, and a missing template is logged and ends the work.
 */
#include "puzzle/ParticleGenerator.h"

#include "platform/core/log.h"
#include "puzzle/WaterCreator.h"

using namespace pf;

PF_REGISTER_COMPONENT(ParticleGenerator) {
  t.Field("particlesState", &ParticleGenerator::particlesState);
  t.Field("rows", &ParticleGenerator::rows);
  t.Field("columns", &ParticleGenerator::columns);
  t.Validate([](const ParticleGenerator& g, std::string& err) { return ValidLiquidBlock(g.rows, g.columns, 1, err); });
}

void ParticleGenerator::Start() {
  if (rows <= 0 || columns <= 0) return;
  GameObject* tpl = engine().LoadResource("LiquidPhysics/DynamicParticle");
  if (!tpl) {
    LogError("ParticleGenerator: no drop template LiquidPhysics/DynamicParticle");
    return;
  }
  Transform& t = transform();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The grid grows right and down from this object: row 1, column 2 lies at (0.66, -0.33) in
      // local units.
      Vec3 local{0.33f * static_cast<float>(column), -0.33f * static_cast<float>(row), 0};
      Vec2 w = t.TransformPoint(local.xy());
      GameObject* d = engine().Instantiate(tpl, {w.x, w.y, t.position().z}, t.rotation() + tpl->transform().localRotation(),
                                  gameObject());
      if (!d) return;
      d->transform().SetLocalPosition(local);
      DynamicParticle* p = d->GetComponent<DynamicParticle>();
      if (!p) {
        LogError("ParticleGenerator: the drop template has no DynamicParticle");
        continue;
      }
      p->SetState(particlesState);
      // Must follow SetState, which halves the lifetime when a drop turns to gas; the other way
      // round, gas drops would get 500 seconds.
      p->particleLifeTime = 1000;
    }
  }
}
