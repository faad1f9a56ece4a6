/*
 * Sets up the engine services in one fixed order; the silent flag concerns the audio service
 * alone.
 */
#include "app/Services.h"

#include "platform/audio.h"
#include "platform/object_tweens.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"

void InstallGameServices(bool silentAudio) {
  pf::InstallPhysics();
  pf::InstallParticles();
  pf::InstallTweens();
  pf::InstallAudio(silentAudio);
  pf::InstallRenderComponents();
}
