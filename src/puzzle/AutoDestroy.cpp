/*
 * Schedules its object's destruction at Awake, `duration` seconds ahead.
 */
#include "puzzle/AutoDestroy.h"

using namespace pf;

PF_REGISTER_COMPONENT(AutoDestroy) { t.Field("duration", &AutoDestroy::duration); }

void AutoDestroy::Awake() { engine().Destroy(gameObject(), duration); }
