/*
 * Counts drops by layer as they enter, with the water count shared by all goals of this class and
 * the lava count kept per goal, and raises a flag at a threshold. Nothing here recounts
 * totalWaterDrops, so from its starting value of 10 the fifth water drop raises isSuccess.
 */
#include "puzzle/WaterTriggerBase.h"

#include "platform/core/layers.h"
#include "platform/physics/physics.h"
#include "platform/core/run_state.h"

using namespace pf;

int WaterTriggerBase::totalWaterDrops = 10;
static RunStatic r1(WaterTriggerBase::totalWaterDrops);
int WaterTriggerBase::totalLavarDrops = 0;
static RunStatic r2(WaterTriggerBase::totalLavarDrops);
int WaterTriggerBase::waterDropsFilled = 0;

PF_REGISTER_COMPONENT(WaterTriggerBase) {}
static RunStatic s1("WaterTriggerBase.waterDropsFilled", WaterTriggerBase::waterDropsFilled);

void WaterTriggerBase::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  int layer = other->gameObject()->layer();
  if (layer == layers::kWater) ++waterDropsFilled;
  if (layer == layers::kLava) ++lavaDropsFilled;
  if (totalLavarDrops >= 1 && lavaDropsFilled >= 6 && !isFailed) {
    isFailed = true;
  } else if (totalWaterDrops >= 1 &&
             static_cast<float>(waterDropsFilled) >= static_cast<float>(totalWaterDrops) * 0.5f) {
    isSuccess = true;
  }
}
