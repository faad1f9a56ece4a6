#pragma once
// The engine service behind ParticleSystem (particles.h): once per frame, after the
// tweens, it emits, moves, ages and collides the particles of every playing system and
// tells the objects hit.
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/particles.h"

namespace pf {

class ParticleService : public EngineService {
 public:
  static ParticleService& Get();

  void Track(ParticleSystem* ps);
  // Spawns `count` particles of `ps` now (up to its maxParticles).
  static void Spawn(ParticleSystem& ps, int count);
  // The events of the system's last step with `other` (the collider's object or the body above it).
  static int CollisionEvents(ParticleSystem* system, GameObject* other, std::vector<ParticleCollisionEvent>& out);

  Phase phase() const override { return Phase::Particles; }
  void AfterUpdate(float dt) override;
  void OnSceneUnloaded() override;

 private:
  ParticleService() = default;
  static void Emit(ParticleSystem& ps, float dt);
  static void EmitSpan(ParticleSystem& ps, float from, float to);
  static void Move(ParticleSystem& ps, float dt);
  static void Notify(const Ref<ParticleSystem>& ps);
  static void FinishIfDone(ParticleSystem& ps);

  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace pf
