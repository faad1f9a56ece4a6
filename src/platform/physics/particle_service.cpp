/*
 * Steps the tracked particle systems once a frame. For each active one AfterUpdate() runs Emit(),
 * which cuts the frame into spans and spawns particles, then Move(), which ages them and casts a
 * ray along each path, then Notify(), which runs the game's collision callbacks, then
 * FinishIfDone(). Move() fills two lists in step with each other, stepEvents_ and
 * stepEventObjects_; they last until the system's next step, so callbacks can query them through
 * CollisionEvents(). Callbacks may destroy objects, so anything used after one is held by Ref and
 * fetched again.
 */
#include "platform/physics/particle_service.h"

#include <algorithm>
#include <cmath>

#include "platform/time/clock.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace pf {
namespace {

constexpr float kGravity = 9.81f;
constexpr int kMaxLoopsPerFrame = 64;  // a tiny looping duration must not stall a long frame
constexpr size_t kMaxNearColliders = 48;

Vec2 Rotate(Vec2 v, float deg) {
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A negative `max` means there is no range: the base value is used and no random number is drawn.
float RangeOr(float base, float max) { return max >= 0 ? GameRandom().Range(base, max) : base; }

// The floor keeps a looping system with zero duration moving forward in Emit().
float Duration(const ParticleSystem& ps) { return ps.duration > 1e-3f ? ps.duration : 1e-3f; }

bool StillOn(GameObject* o, Component* c) {
  for (Component* x : o->GetComponents<Component>())
    if (x == c) return true;
  return false;
}

// Calls OnParticleCollision(`other`) on the enabled components of `target`, checking again
// before each call, since a callback may destroy or switch off anything.
void Tell(GameObject* targetIn, GameObject* otherIn) {
  Ref<GameObject> target(targetIn), other(otherIn);
  // The components are listed before the first call, so ones added by a callback are not called in
  // this round.
  std::vector<Ref<Component>> comps;
  for (Component* c : targetIn->GetComponents<Component>()) comps.emplace_back(c);
  for (auto& rc : comps) {
    GameObject* g = target.get();
    if (!g || g->IsDying() || !g->activeInHierarchy()) return;
    Component* c = rc.get();
    if (!c || !c->enabled() || !StillOn(g, c)) continue;
    c->OnParticleCollision(other.get());
  }
}

}  // namespace

ParticleService& ParticleService::Get() {
  static ParticleService* s = new ParticleService;
  return *s;
}

void ParticleService::Track(ParticleSystem* ps) {
  // A system listed twice would be stepped twice a frame.
  for (auto& r : systems_)
    if (r.get() == ps) return;
  systems_.emplace_back(ps);
}

void ParticleService::Spawn(ParticleSystem& ps, int count) {
  if (count <= 0) return;
  // Can be negative when maxParticles was lowered below the living count; then nothing is spawned.
  int room = ps.maxParticles - static_cast<int>(ps.particles_.size());
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = ps.transform();
  Vec3 base = t.position();
  float rot = t.rotation();
  Vec2 dir = ps.direction.Normalized();
  // Without a direction particles go up, before the object's rotation is applied.
  if (dir.x == 0 && dir.y == 0) dir = {0, 1};
  for (int i = 0; i < count; ++i) {
    Particle p;
    Vec2 at = base.xy();
    if (ps.shapeRadius > 0) {
      float a = GameRandom().Range(0.0f, 2 * kPi);
      // Half the radius encloses a quarter of the area, so a draw of 0.25 must land at half the
      // radius; without the root, particles would crowd the centre.
      float r = ps.shapeRadius * std::sqrt(GameRandom().Value());  // even over the disc
      at += Vec2{std::cos(a), std::sin(a)} * r;
    }
    float spread = ps.spreadAngle != 0 ? GameRandom().Range(-ps.spreadAngle, ps.spreadAngle) : 0.0f;
    Vec2 v = Rotate(dir, rot + spread) * RangeOr(ps.startSpeed, ps.startSpeedMax);
    p.position = {at.x, at.y, base.z};
    p.velocity = {v.x, v.y, 0};
    // Kept above zero because Move() divides by startLifetime to get the age.
    p.startLifetime = std::max(1e-3f, RangeOr(ps.startLifetime, ps.startLifetimeMax));
    p.remainingLifetime = p.startLifetime;
    p.size = RangeOr(ps.startSize, ps.startSizeMax);
    p.color = ps.startColor;
    ps.particles_.push_back(p);
  }
}

void ParticleService::EmitSpan(ParticleSystem& ps, float from, float to) {
  if (to <= from) return;
  // Fractions of a particle carry over between frames. At 10 per second and 0.016 s a frame each
  // adds 0.16, so the seventh reaches 1.12, spawns one and leaves 0.12. Particles refused for lack
  // of room are not carried.
  ps.emitCarry_ += ps.rateOverTime * (to - from);
  int n = static_cast<int>(std::floor(ps.emitCarry_));
  if (n > 0) {
    ps.emitCarry_ -= static_cast<float>(n);
    Spawn(ps, n);
  }
  // Bursts fire in list order, so the list must be sorted by time: an early one behind a late one
  // waits for it. A burst exactly at `to` belongs to the next span.
  while (ps.nextBurst_ < ps.bursts.size() && ps.bursts[ps.nextBurst_].time < to) {
    Spawn(ps, ps.bursts[ps.nextBurst_].count);
    ++ps.nextBurst_;
  }
}

void ParticleService::Emit(ParticleSystem& ps, float dt) {
  if (!ps.playing_) return;
  const float d = Duration(ps);
  if (!ps.loop) {
    if (ps.time_ >= d) return;
    float end = std::min(ps.time_ + dt, d);
    EmitSpan(ps, ps.time_, end);
    // Runs past the duration although emission is cut there: with duration 1, time 0.95 and a 0.1
    // s frame, the span is 0.95 to 1 and the time becomes 1.05, which FinishIfDone() reads as
    // ended.
    ps.time_ += dt;
    return;
  }
  float left = dt;
  for (int i = 0; i < kMaxLoopsPerFrame && left > 0; ++i) {
    // A frame may cross the end of a round: with duration 1, time 0.9 and a 0.3 s frame, the first
    // span is 0.1 s, then the time and bursts restart and 0.2 s follow.
    float seg = std::min(left, d - ps.time_);
    EmitSpan(ps, ps.time_, ps.time_ + seg);
    ps.time_ += seg;
    left -= seg;
    if (ps.time_ >= d) {  // the next round starts
      ps.time_ = 0;
      ps.nextBurst_ = 0;
    }
  }
}

void ParticleService::Move(ParticleSystem& ps, float dt) {
  const auto mask = static_cast<uint16_t>(ps.collidesWith & 0xFFFF);
  const bool collide = ps.collisionEnabled && mask != 0;
  const float fall = ps.gravityModifier * kGravity * dt;
  // The colliders near this step's moves are gathered once; each particle's ray is then cast
  // against those alone (a settled level's gas cloud casts ninety rays a frame).
  static std::vector<PhysicsWorld::NearCollider> near;  // kept for its room; Move never nests
  near.clear();
  bool nearOnly = false;
  if (collide) {
    Vec2 lo{0, 0}, hi{0, 0};
    bool any = false;
    // This pass must predict the same moves as the loop below, with the same `fall` and the same
    // skip of expiring particles, or a ray could leave the box and miss a collider.
    for (const Particle& p : ps.particles_) {
      if (p.remainingLifetime - dt <= 0) continue;
      Vec2 from = p.position.xy();
      Vec2 to = from + Vec2{p.velocity.x, p.velocity.y - fall} * dt;
      Vec2 a{std::min(from.x, to.x), std::min(from.y, to.y)}, b{std::max(from.x, to.x), std::max(from.y, to.y)};
      lo = any ? Vec2{std::min(lo.x, a.x), std::min(lo.y, a.y)} : a;
      hi = any ? Vec2{std::max(hi.x, b.x), std::max(hi.y, b.y)} : b;
      any = true;
    }
    // With many colliders near, the world's own search per ray is quicker.
    if (any) nearOnly = Physics().CollidersNear(lo, hi, mask, false, kMaxNearColliders, near);
  }
  for (Particle& p : ps.particles_) {
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) continue;
    Vec2 v = p.velocity.xy();
    v.y -= fall;
    Vec2 from = p.position.xy();
    Vec2 to = from + v * dt;
    // A particle that does not move has no ray to cast.
    if (collide && to != from) {
      Vec2 seg = to - from;
      RayHit h;
      bool hit = false;
      if (nearOnly) {
        hit = Physics().FirstRayHit(near, from, seg, seg.Length(), mask, false, h);
      } else {
        std::vector<RayHit> all = Physics().Raycast(from, seg, seg.Length(), mask, false);
        if ((hit = !all.empty())) h = all.front();
      }
      if (hit) {
        Collider2D* c = Physics2D::ColliderFor(h.collider);
        Vec2 n = h.normal;
        // Off the surface by a hair so the next ray does not start inside the collider.
        to = h.point + n * 0.005f;
        if (c) {
          ParticleCollisionEvent e;
          e.intersection = {h.point.x, h.point.y, 0};
          e.normal = {n.x, n.y, 0};
          e.velocity = {v.x, v.y, 0};
          e.other = c->gameObject();
          ParticleSystem::EventObjects objs;
          objs.other = c->gameObject();
          // The body's object is noted only when it differs from the collider's own, so one object
          // is not told twice about the same hit.
          if (Rigidbody2D* rb = c->attachedRigidbody())
            if (rb->gameObject() != c->gameObject()) objs.body = rb->gameObject();
          ps.stepEvents_.push_back(e);
          ps.stepEventObjects_.push_back(objs);
        }
        // The normal part bounces back scaled by `bounce`; the part along the surface stays.
        float vn = Vec2::Dot(v, n);
        // Only a particle moving into the surface is turned. With v (3, -4), n (0, 1) and bounce
        // 0.5, vn is -4 and v becomes (3, 2).
        if (vn < 0) v = v - n * (vn * (1 + ps.bounce));
        // The loss is a share of the full lifetime: 0.25 of a 2 s particle costs 0.5 s per hit. If
        // that uses up the rest, the particle is removed below, but its event stays.
        p.remainingLifetime -= p.startLifetime * ps.lifetimeLoss;
      }
    }
    p.position = {to.x, to.y, p.position.z};
    p.velocity = {v.x, v.y, p.velocity.z};
    float age = 1 - p.remainingLifetime / p.startLifetime;
    p.color = Color::Lerp(ps.startColor, ps.endColor, Clamp01(age));
  }
  auto& v = ps.particles_;
  v.erase(std::remove_if(v.begin(), v.end(), [](const Particle& p) { return p.remainingLifetime <= 0; }), v.end());
}

void ParticleService::Notify(const Ref<ParticleSystem>& ref) {
  ParticleSystem* ps = ref.get();
  if (!ps || !ps->sendCollisionMessages || ps->stepEventObjects_.empty()) return;
  // Once per object hit in this step, in the order of the first hit.
  std::vector<ParticleSystem::EventObjects> hit;
  // Collected into a local list because the callbacks below may destroy the system that owns the
  // original.
  for (const auto& e : ps->stepEventObjects_) {
    bool seen = false;
    for (const auto& h : hit) seen = seen || (h.other == e.other);
    if (!seen) hit.push_back(e);
  }
  Ref<GameObject> self(ps->gameObject());
  for (const auto& h : hit) {
    if (GameObject* o = h.other.get()) Tell(o, self.get());
    if (GameObject* b = h.body.get()) Tell(b, self.get());
    // The system's own object learns what its particles hit.
    if (GameObject* me = self.get(); me && h.other.get()) Tell(me, h.other.get());
    // A callback may have destroyed the system; the remaining hits are then dropped.
    if (!ref.get()) return;
  }
}

void ParticleService::FinishIfDone(ParticleSystem& ps) {
  // The system counts as playing until its last particle has gone, not just until emission ends.
  if (ps.playing_ && !ps.loop && ps.time_ >= Duration(ps) && ps.particles_.empty()) ps.playing_ = false;
  if (!ps.destroyWhenDone || !ps.played_ || ps.playing_ || !ps.particles_.empty()) return;
  GameObject* o = ps.gameObject();
  // The whole object is destroyed, so it waits for the other systems on it and its children to
  // finish; the last one to finish passes this check.
  for (ParticleSystem* other : o->GetComponentsInChildren<ParticleSystem>(true))
    if (other != &ps && (other->playing_ || !other->particles_.empty())) return;
  // Cleared so that destruction is not requested again on a later step.
  ps.played_ = false;
  Destroy(o);
}

void ParticleService::AfterUpdate(float dt) {
  // Written this way round so that a NaN step is refused along with zero and negative ones.
  if (!(dt > 0)) return;
  size_t n = systems_.size();  // systems made by callbacks start next frame
  for (size_t i = 0; i < n; ++i) {
    // A copy, not a reference: a callback that makes a new system can grow systems_ and move its
    // elements.
    Ref<ParticleSystem> ref = systems_[i];
    ParticleSystem* ps = ref.get();
    if (!ps) continue;
    GameObject* o = ps->gameObject();
    if (!o->activeInHierarchy() || o->IsDying() || !ps->enabled()) continue;
    ps->stepEvents_.clear();
    ps->stepEventObjects_.clear();
    if (!ps->playing_ && ps->particles_.empty()) {
      FinishIfDone(*ps);
      continue;
    }
    Emit(*ps, dt);
    Move(*ps, dt);
    Notify(ref);
    if ((ps = ref.get()) != nullptr && !ps->gameObject()->IsDying()) FinishIfDone(*ps);
  }
  // Dead entries are removed only after the loop, since removing them earlier would shift the
  // indices it uses.
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [](auto& r) { return !r.get(); }), systems_.end());
}

int ParticleService::CollisionEvents(ParticleSystem* system, GameObject* other,
                                     std::vector<ParticleCollisionEvent>& out) {
  out.clear();
  if (!system || !other) return 0;
  for (size_t i = 0; i < system->stepEvents_.size(); ++i) {
    const auto& objs = system->stepEventObjects_[i];
    GameObject* hit = objs.other.get();
    // An event matches by the object of the collider or of its rigid body, so either one can ask
    // about the same hit.
    if (hit != other && objs.body.get() != other) continue;
    ParticleCollisionEvent e = system->stepEvents_[i];
    e.other = hit;  // never a pointer to an object that has gone since
    out.push_back(e);
  }
  return static_cast<int>(out.size());
}

void ParticleService::OnSceneUnloaded() {
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [](auto& r) { return !r.get(); }), systems_.end());
}

}  // namespace pf
