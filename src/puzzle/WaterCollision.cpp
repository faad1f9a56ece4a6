/*
 * Destroys the object carrying it on any particle collision, whoever the emitter.
 */
#include "puzzle/WaterCollision.h"

using namespace pf;

PF_REGISTER_COMPONENT(WaterCollision) {}

void WaterCollision::OnParticleCollision(GameObject*) { pf::Destroy(gameObject()); }
