/*
 * Fills a block of drops through the shared fill as the component starts, using the same row,
 * column and GScale check as the other liquid maker; afterwards it only adds up time.
 */
#include "puzzle/WaterGenerator.h"

using namespace pf;

PF_REGISTER_COMPONENT(WaterGenerator) {
  t.Field("waterParticle", &WaterGenerator::waterParticle);
  t.Field("waterContainer", &WaterGenerator::waterContainer);
  t.Field("lavaParticleRef", &WaterGenerator::lavaParticleRef);
  t.Field("lavaSmokeRef", &WaterGenerator::lavaSmokeRef);
  t.Field("_liquidType", &WaterGenerator::_liquidType);
  t.Field("rows", &WaterGenerator::rows);
  t.Field("columns", &WaterGenerator::columns);
  t.Field("GScale", &WaterGenerator::GScale);
  t.Field("isGasLevel", &WaterGenerator::isGasLevel);
  t.Field("isPipe", &WaterGenerator::isPipe);
  t.Validate([](const WaterGenerator& w, std::string& err) { return ValidLiquidBlock(w.rows, w.columns, w.GScale, err); });
}

// The drops hang under this object itself, not under waterContainer. The refs are passed as plain
// pointers for this one call.
void WaterGenerator::Start() {
  FillLiquidBlock(gameObject(), waterParticle.get(), _liquidType, rows, columns, GScale, isGasLevel,
                  lavaParticleRef.get(), lavaSmokeRef.get());
}

// Keeps time like the stream of WaterCreator but never pours.
void WaterGenerator::Update() {
  // Without isPipe the clock stands at its last value.
  if (isPipe) interval += Time().deltaTime;
}
