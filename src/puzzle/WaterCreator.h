#pragma once
// Fills a block of liquid drops when the level starts and, while enabled, pours
// a stream of drops from where it stands.
#include "platform/core/engine.h"

enum class liquidType { lava = 0, water = 1 };

class WaterCreator : public pf::Component {
 public:
  pf::Ref<pf::GameObject> waterParticle;    // the drop to copy
  pf::Ref<pf::GameObject> waterContainer;   // parent of stream drops
  pf::Ref<pf::GameObject> lavaParticleRef;  // optional glow on one lava drop
  pf::Ref<pf::GameObject> lavaSmokeRef;     // optional smoke on one lava drop
  liquidType _liquidType = liquidType::water;
  int rows = 0;
  int columns = 0;
  int GScale = 1;
  bool isGasLevel = false;
  float interval = 0;  // time since the last stream drop
  bool isPipe = true;

  void Start() override;
  void Update() override;
};

// The block fill shared with WaterGenerator: rows x columns copies of `drop`
// under `parent`, one local unit apart, first row on top.
void FillLiquidBlock(pf::GameObject* parent, pf::GameObject* drop, liquidType type, int rows, int columns, int gScale,
                     bool isGasLevel, pf::GameObject* lavaGlow, pf::GameObject* lavaSmoke);

// Bounds on what a level may ask of a liquid block: a few thousand drops is already far beyond
// any level (and the physics' goals); 100000 x 1000 used to grow until the process aborted.
constexpr int kMaxLiquidRowsOrColumns = 200;
constexpr int kMaxLiquidDrops = 4000;
// The load-time check of rows, columns (and the gravity multiplier) shared by the liquid makers.
bool ValidLiquidBlock(int rows, int columns, int gScale, std::string& err);
