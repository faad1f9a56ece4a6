#include "platform/core/layers.h"

namespace pf {

namespace {
// Names of the layers the scenes were designed with; the numbers of the named game
// layers are the constants in layers.h.
constexpr const char* kNames[layers::kCount] = {
    "Default", "TransparentFX", "Ignore Raycast", "Layer3", "Water4",  "UI",      "Layer6",  "Layer7",
    "Layer8",  "Water",         "Layer10",        "Lava",   "Gas",     "Layer13", "Layer14", "Layer15"};
static_assert(kNames[layers::kDefault][0] == 'D' && kNames[layers::kWater][0] == 'W' &&
              kNames[layers::kLava][0] == 'L' && kNames[layers::kGas][0] == 'G');
}  // namespace

std::string LayerName(int layer) { return layer >= 0 && layer < layers::kCount ? kNames[layer] : std::string(); }

int LayerByName(const std::string& name) {
  for (int i = 0; i < layers::kCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

}  // namespace pf
