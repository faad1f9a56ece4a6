// One layer table: the loader, the physics world and game code agree on every layer.
#include <gtest/gtest.h>

#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"

using namespace pf;

TEST(Layers, TheLoaderAndThePhysicsWorldReadTheSameTable) {
  PhysicsWorld w;
  for (int i = 0; i < layers::kCount; ++i) {
    EXPECT_EQ(w.LayerName(i), LayerName(i)) << i;
    EXPECT_EQ(LayerByName(LayerName(i)), i) << i;
  }
  struct Case { const char* name; int layer; } cases[] = {
      {"Default", layers::kDefault}, {"Water", layers::kWater}, {"Lava", layers::kLava}, {"Gas", layers::kGas},
      {"Layer10", 10}, {"TransparentFX", 1}, {"NoSuchLayer", -1}, {"", -1}};
  for (auto c : cases) EXPECT_EQ(LayerByName(c.name), c.layer) << c.name;
  EXPECT_EQ(LayerName(layers::kCount), "");
  EXPECT_EQ(LayerName(-1), "");
}
