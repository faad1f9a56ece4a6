#pragma once
// Object layers: the one table of layer numbers and the names designers write in assets.
// Layers are 0..15 because the physics filter has 16 bits. Game code compares layers
// with these constants, never with bare numbers.
#include <string>

namespace pf {

namespace layers {
constexpr int kCount = 16;
constexpr int kDefault = 0;
constexpr int kWater = 9;   // water drops
constexpr int kLava = 11;   // lava drops (and water turned to lava)
constexpr int kGas = 12;    // poison gas drops
}  // namespace layers

// The designer name of a layer ("Default", "Water", "Lava", "Gas", "Layer10"...);
// empty outside 0..15.
std::string LayerName(int layer);
// The layer of a designer name; -1 for an unknown name.
int LayerByName(const std::string& name);

}  // namespace pf
