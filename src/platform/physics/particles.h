#pragma once
// Particle effects: systems described in assets, copies played at a point, live
// particles read and written by game code, and a collision module that tests
// each particle's motion in a step against colliders on chosen layers.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float remainingLifetime = 0;
  float startLifetime = 1;
  float size = 0.2f;
  Color color;
};

struct ParticleCollisionEvent {
  Vec3 intersection;
  Vec3 normal;
  Vec3 velocity;
  GameObject* other = nullptr;
};

struct ParticleBurst {
  float time = 0;
  int count = 10;
};

// A burst as designers write it: { "time": 0.1, "count": 20 }.
template <>
struct FieldTraits<ParticleBurst> {
  static constexpr bool kHasRefs = false;
  static bool Set(ParticleBurst& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const ParticleBurst& f);
};

class ParticleSystem : public Component {
 public:
  // Designer fields
  float duration = 1;
  bool loop = false;
  bool playOnAwake = true;
  float startLifetime = 1;
  float startLifetimeMax = -1;  // < 0: constant startLifetime
  float startSpeed = 2;
  float startSpeedMax = -1;
  float startSize = 0.2f;
  float startSizeMax = -1;
  Color startColor;
  Color endColor{1, 1, 1, 0};  // colour over life: startColor -> endColor
  float gravityModifier = 0;
  int maxParticles = 200;
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  Vec2 direction{0, 1};   // emission direction (local)
  float spreadAngle = 25;  // degrees either side of `direction`
  float shapeRadius = 0;   // emit from a disc of this radius
  bool collisionEnabled = false;
  int collidesWith = -1;  // layer mask
  float bounce = 0.3f;
  float lifetimeLoss = 0;  // fraction of life lost per hit
  bool sendCollisionMessages = true;
  bool destroyWhenDone = false;  // copies played by PlayAt go away when finished
  int sortingOrder = 10;
  std::string look = "dot";  // "dot", "puff" (soft cloud), "poison" (a cloud with spores), "spark"

  void Play();
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  int GetParticles(std::vector<Particle>& out) const;
  void SetParticles(const std::vector<Particle>& in);
  const std::vector<Particle>& particles() const { return particles_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Copies `effect` to `position` (a template or a scene object), plays it and
  // lets it remove itself when done. Returns the copy.
  static ParticleSystem* PlayAt(GameObject* effect, Vec3 position, GameObject* parent = nullptr);

 private:
  friend class ParticleService;
  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> stepEvents_;
  struct EventObjects {
    Ref<GameObject> other;  // the collider's object
    Ref<GameObject> body;   // the object of its Rigidbody2D, when another one
  };
  std::vector<EventObjects> stepEventObjects_;  // beside stepEvents_
  bool playing_ = false;
  bool played_ = false;  // Play() was called: destroyWhenDone may act
  float time_ = 0;
  float emitCarry_ = 0;
  size_t nextBurst_ = 0;
};

// The collision events of `system` with `other` in the last physics step.
int GetCollisionEvents(ParticleSystem* system, GameObject* other, std::vector<ParticleCollisionEvent>& out);

void InstallParticles();

}  // namespace pf
