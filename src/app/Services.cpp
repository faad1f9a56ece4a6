/*
 * Installs the engine services in a fixed order and ReducedMotion after them; silentAudio is
 * passed on to the audio service alone.
 */
#include "app/Services.h"

#include "game/ReducedMotion.h"
#include "platform/audio/audio.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

void InstallGameServices(bool silentAudio) {
  pf::InstallPhysics();
  pf::InstallParticles();
  pf::InstallTweens();
  pf::InstallAudio(silentAudio);
  pf::InstallRenderComponents();
  ReducedMotion::Install();
}
