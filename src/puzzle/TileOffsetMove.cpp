/*
 * Adds speed times frame time to a running offset and writes it to the line's texture; a calmed
 * object keeps its offset and resumes there.
 */
#include "puzzle/TileOffsetMove.h"

#include "game/ReducedMotion.h"

#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(TileOffsetMove) {
  t.Field("thisMat", &TileOffsetMove::thisMat);
  t.Field("speed", &TileOffsetMove::speed);
}

void TileOffsetMove::Update() {
  if (ReducedMotion::Calms(gameObject())) return;
  offsetChange += Time().deltaTime * speed;
  if (!thisMat) thisMat = GetComponent<LineRenderer>();
  if (LineRenderer* l = thisMat.get()) l->textureOffset = {offsetChange, 0};
}
