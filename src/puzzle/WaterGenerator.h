#pragma once
// The block fill of WaterCreator without the stream: it only keeps the clock.
#include "platform/core/engine.h"
#include "puzzle/WaterCreator.h"

class WaterGenerator : public pf::Component {
 public:
  pf::Ref<pf::GameObject> waterParticle;
  pf::Ref<pf::GameObject> waterContainer;
  pf::Ref<pf::GameObject> lavaParticleRef;
  pf::Ref<pf::GameObject> lavaSmokeRef;
  liquidType _liquidType = liquidType::water;
  int rows = 0;
  int columns = 0;
  int GScale = 1;
  bool isGasLevel = false;
  float interval = 0;
  bool isPipe = true;

  void Start() override;
  void Update() override;
};
