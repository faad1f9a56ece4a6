/*
 * Keeps the play state and live particles of a ParticleSystem, converts bursts to and from field
 * values, and registers the component with its checks. Play, Stop and Clear change only the
 * system's own state, while spawning and collision events go through ParticleService, to which
 * Awake hands each system. Play resets the clock, the carry and the burst index together, so they
 * must stay consistent with the sorted burst list. PlayAt builds on these calls: it copies an
 * effect, plays the systems in the copy and marks one of them for removal when finished.
 */
#include "platform/physics/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/particle_service.h"

namespace pf {

bool FieldTraits<ParticleBurst>::Set(ParticleBurst& f, const Var& v, FieldContext&, std::string& err) {
  if (!v.IsObject()) {
    err = "expected a burst { \"time\": seconds, \"count\": n }, got " + v.KindName();
    return false;
  }
  // Parsing goes into a local burst, so a failure leaves f untouched. Keys not given keep their
  // defaults: { "count": 20 } yields time 0 and count 20.
  ParticleBurst b;
  for (const auto& [key, value] : v.members()) {
    if (key == "time") {
      // The finite test is separate because NaN < 0 is false and would pass the sign check.
      if (!value.IsNumber() || !std::isfinite(value.AsFloat()) || value.AsFloat() < 0) {
        err = "burst time must be a number of seconds >= 0";
        return false;
      }
      b.time = static_cast<float>(value.AsFloat());
    } else if (key == "count") {
      // The ceiling equals the one for maxParticles and keeps the narrowing to int exact.
      if (!value.IsInt() || value.AsInt() < 0 || value.AsInt() > 100000) {
        err = "burst count must be a whole number >= 0";
        return false;
      }
      b.count = static_cast<int>(value.AsInt());
    } else {
      err = "unknown burst key \"" + key + "\"";
      return false;
    }
  }
  f = b;
  return true;
}

Var FieldTraits<ParticleBurst>::Get(const ParticleBurst& f) {
  Var o = Var::MakeObject();
  o.Set("time", Var(f.time));
  o.Set("count", Var(f.count));
  return o;
}

void ParticleSystem::Play() {
  // A looping system counts as emitting while it plays, a one-shot only within its duration. With
  // duration 1, a call at 0.4 s changes nothing and a call at 1.2 s restarts it. The floor lets a
  // duration of 0 still count as emitting at time 0.
  bool emitting = playing_ && (loop || time_ < std::max(duration, 1e-3f));
  if (emitting) return;
  // Emission starts over; particles still alive stay.
  std::stable_sort(bursts.begin(), bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  time_ = 0;
  emitCarry_ = 0;
  // Index 0 is the earliest burst only because the sort ran first; bursts with equal times keep
  // their written order.
  nextBurst_ = 0;
  playing_ = true;
  played_ = true;
}

// Without clear, live particles stay in the list and only the playing flag drops.
void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { ParticleService::Spawn(*this, count); }

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out.assign(particles_.begin(), particles_.end());
  return static_cast<int>(out.size());
}

// Replaces the whole list. Skipped dead particles do not use up the cap: with maxParticles 2,
// lifetimes 0, 1, 3, 2 leave the ones with 1 and 3.
void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
  particles_.clear();
  // A negative limit must not reach the cast, where it would become a huge size_t.
  size_t cap = maxParticles > 0 ? static_cast<size_t>(maxParticles) : 0;
  for (const Particle& p : in) {
    if (particles_.size() >= cap) break;
    if (p.remainingLifetime > 0) particles_.push_back(p);  // a lifetime <= 0 removes it
  }
}

void ParticleSystem::Awake() {
  InstallParticles();
  ParticleService::Get().Track(this);
}

void ParticleSystem::OnEnable() {
  // Runs at every enable, and since OnDisable has stopped the system, Play starts again from time
  // 0.
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

ParticleSystem* ParticleSystem::PlayAt(GameObject* effect, Vec3 position, GameObject* parent) {
  if (!effect) {
    LogError("particles: PlayAt without an effect");
    return nullptr;
  }
  GameObject* copy = engine().Instantiate(effect, position, effect->transform().localRotation(), parent);
  if (!copy) return nullptr;
  // A system on the copied object itself is preferred over one on a child.
  ParticleSystem* main = copy->GetComponent<ParticleSystem>();
  if (!main) main = copy->GetComponentInChildren<ParticleSystem>();
  if (!main) {
    LogError("particles: effect " + effect->name + " has no ParticleSystem; its copy is removed in 5 s");
    Destroy(copy, 5);
    return nullptr;
  }
  // A system that is already emitting returns early from Play, so it is not restarted here.
  for (ParticleSystem* ps : copy->GetComponentsInChildren<ParticleSystem>()) ps->Play();
  // Only the returned system is marked here, not the others in the copy.
  main->destroyWhenDone = true;
  return main;
}

int GetCollisionEvents(ParticleSystem* system, GameObject* other, std::vector<ParticleCollisionEvent>& out) {
  return ParticleService::CollisionEvents(system, other, out);
}

void InstallParticles() { Engine::Get().AddService(&ParticleService::Get()); }

PF_REGISTER_COMPONENT(ParticleSystem) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startLifetimeMax", &ParticleSystem::startLifetimeMax);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSpeedMax", &ParticleSystem::startSpeedMax);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startSizeMax", &ParticleSystem::startSizeMax);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("direction", &ParticleSystem::direction);
  t.Field("spreadAngle", &ParticleSystem::spreadAngle);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("collisionEnabled", &ParticleSystem::collisionEnabled);
  t.Field("collidesWith", &ParticleSystem::collidesWith);
  t.Field("bounce", &ParticleSystem::bounce);
  t.Field("lifetimeLoss", &ParticleSystem::lifetimeLoss);
  t.Field("sendCollisionMessages", &ParticleSystem::sendCollisionMessages);
  t.Field("destroyWhenDone", &ParticleSystem::destroyWhenDone);
  t.Field("sortingOrder", &ParticleSystem::sortingOrder);
  t.Field("look", &ParticleSystem::look);
  t.Op("Play", &ParticleSystem::Play);
  t.Op("Stop", &ParticleSystem::Stop);
  t.Op("Clear", &ParticleSystem::Clear);
  // Stops at the first broken rule, so err describes one problem at a time.
  t.Validate([](const ParticleSystem& ps, std::string& err) {
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(ps.duration) || ps.duration <= 0) { err = "duration must be a number of seconds > 0"; return false; }
    if (!finite(ps.startLifetime) || ps.startLifetime <= 0) { err = "startLifetime must be > 0"; return false; }
    // With startLifetime 1, a maximum of -1 means constant, 1.5 gives a range, and 0.5 is refused.
    if (!finite(ps.startLifetimeMax) || (ps.startLifetimeMax >= 0 && ps.startLifetimeMax < ps.startLifetime)) {
      err = "startLifetimeMax must be < 0 (constant) or >= startLifetime";
      return false;
    }
    // Negative values pass, as the speed and size maxima default to -1.
    for (float v : {ps.startSpeed, ps.startSpeedMax, ps.startSize, ps.startSizeMax, ps.gravityModifier,
                    ps.spreadAngle, ps.direction.x, ps.direction.y})
      if (!finite(v)) { err = "speeds, sizes, gravityModifier, spreadAngle and direction must be finite"; return false; }
    if (ps.maxParticles < 0 || ps.maxParticles > 100000) { err = "maxParticles must be within 0..100000"; return false; }
    if (!finite(ps.rateOverTime) || ps.rateOverTime < 0) { err = "rateOverTime must be >= 0"; return false; }
    if (!finite(ps.shapeRadius) || ps.shapeRadius < 0) { err = "shapeRadius must be >= 0"; return false; }
    if (!finite(ps.bounce) || ps.bounce < 0) { err = "bounce must be >= 0"; return false; }
    if (!finite(ps.lifetimeLoss) || ps.lifetimeLoss < 0 || ps.lifetimeLoss > 1) {
      err = "lifetimeLoss must be within 0..1";
      return false;
    }
    // The comparison is exact, so "Dot" is refused.
    if (ps.look != "dot" && ps.look != "puff" && ps.look != "poison" && ps.look != "spark") {
      err = "look must be \"dot\", \"puff\", \"poison\" or \"spark\", not \"" + ps.look + "\"";
      return false;
    }
    return true;
  });
}

}  // namespace pf
