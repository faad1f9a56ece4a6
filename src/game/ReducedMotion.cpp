/*
 * Turns the stored reduced-motion setting into answers for decorations and the engine, reading the
 * store at each question so a change applies at once.
 */
#include "game/ReducedMotion.h"

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"

bool ReducedMotion::On() { return pf::Settings().GetInt(kKey, 0) == 1; }

void ReducedMotion::Set(bool on) { pf::Settings().SetInt(kKey, on ? 1 : 0); }

bool ReducedMotion::Calms(pf::GameObject* o) {
  if (!o || !On()) return false;
  // Disabled colliders do not count; one enabled collider on a child keeps the whole object
  // moving.
  for (pf::Collider2D* c : o->GetComponentsInChildren<pf::Collider2D>())
    if (c->enabled()) return false;
  return true;
}

void ReducedMotion::Install() { pf::SetCalmMotionSource(&ReducedMotion::On); }
