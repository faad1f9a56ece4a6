/*
 * Clones a template coin into a burst scattered around a start point, then flies the clones to a
 * target while they fade. Play does all the work in one call: it turns canvas centres into offsets
 * from the template, starts the tweens and schedules each clone's destruction, so the caller keeps
 * nothing.
 */
#include "economy/CoinBurst.h"

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/time/clock.h"
#include "platform/render/object_tweens.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"

using namespace pf;

Vec2 CoinBurst::CanvasCentre(const GameObject* o) {
  if (!o) return {};
  if (auto* rt = o->GetComponent<RectTransform>()) {
    Rect r = rt->CanvasRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // Without a RectTransform the result is the plain transform position, not a rect centre.
  return o->transform().position().xy();
}

float CoinBurst::SpreadRadius() {
  // The level camera shows 2 * orthographicSize world units over the 1280-unit canvas height.
  Camera* cam = Camera::main();
  // A missing camera or a size of zero counts as 10, which gives 5 * 1280 / 20 = 320 canvas units
  // and avoids dividing by zero.
  float half = cam && cam->orthographicSize > 0 ? cam->orthographicSize : 10.0f;
  return 5.0f * 1280.0f / (2.0f * half);
}

namespace {
// Dropping z projects the sphere onto a disc, so coins gather more densely towards the middle than
// at the rim.
Vec2 InsideUnitSphereXY() {
  // Rejection sampling: uniform inside the sphere; only x and y are used.
  for (;;) {
    float x = GameRandom().Range(-1.0f, 1.0f), y = GameRandom().Range(-1.0f, 1.0f), z = GameRandom().Range(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y};
  }
}
}  // namespace

int CoinBurst::Play() const {
  GameObject* ref = coinRef.get();
  GameObject* dest = destinatioPoint.get();
  if (!ref || !dest) return 0;
  GameObject* layer = ref->transform().parent();
  const float radius = SpreadRadius();
  // Interface positions are anchored positions: move by the difference of canvas centres.
  const Vec2 refCentre = CanvasCentre(ref);
  const Vec2 destOffset = CanvasCentre(dest) - refCentre;
  const Vec3 refLocal = ref->transform().localPosition();
  const Vec3 scale = ref->transform().localScale();
  const bool sound = soundStart >= 0 && Settings().GetInt("soundsIsOn", 1) == 1;
  for (int k = 0; k < count; ++k) {
    GameObject* coin = engine().Instantiate(ref, layer);
    if (!coin) continue;
    coin->SetActive(true);
    Vec2 r = InsideUnitSphereXY() * radius;
    // The offset is taken from the template's centre because it is added to the template's local
    // position below.
    Vec2 start = origin - refCentre + r;
    coin->transform().SetLocalPosition({refLocal.x + start.x, refLocal.y + start.y, refLocal.z});
    coin->transform().SetLocalScale({0, 0, 0});
    PlayTween(ScaleTo(coin, scale, GameRandom().Range(0.25f, 0.6f)));
    Vec3 target{refLocal.x + destOffset.x, refLocal.y + destOffset.y, refLocal.z};
    // With the default extra the last coin lands by 0.8 + 0.1 + 1.0 = 1.9 s, before destroyAfter
    // at 2.5 s; a larger moveDelayExtra needs a larger destroyAfter.
    PlayTween(MoveLocalTo(coin, target, 1.0f)
                  .SetDelay(GameRandom().Range(0.4f, 0.8f) + moveDelayExtra)
                  .SetEase(Ease::InBack));
    if (auto* img = coin->GetComponent<Image>()) PlayTween(AlphaTo(img, 0, 1.0f).SetDelay(1.0f));
    if (sound)
      if (auto* a = coin->GetComponentInChildren<AudioSource>(true)) a->PlayDelayed(soundStart + soundStep * k);
    engine().Destroy(coin, destroyAfter);
  }
  return count;
}
