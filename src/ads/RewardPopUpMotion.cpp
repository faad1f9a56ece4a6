/*
 * Starts the shared pop-up motions, each by stopping the object's transform tweens, placing it at
 * its start pose and playing a spring tween to its rest pose, and pays out coin rewards with a
 * message.
 */
#include "ads/RewardPopUpMotion.h"

#include <string>

#include "ads/AdManager.h"
#include "services/StoreManager.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"

using namespace pf;

void SpringInFromLeft(GameObject* panel, float duration) {
  if (!panel) return;
  StopTweens(panel, false, kTweenTransform);
  // Set after the old tweens are stopped, or a running one could move the panel away from its
  // start.
  panel->transform().SetLocalPosition({-1000, 0, 0});
  PlayTween(MoveLocalX(panel, 0, duration).SetEase(Ease::Spring));
}

void SpringGrow(GameObject* o, float duration, float delay, bool realtime) {
  if (!o) return;
  StopTweens(o, false, kTweenTransform);
  o->transform().SetLocalScale({0, 0, 1});
  PlayTween(ScaleXY(o, {1, 1}, duration).SetDelay(delay).SetEase(Ease::Spring).SetIgnoreTimeScale(realtime));
}

void CreditAndAnnounce(int amount) {
  StoreManager::AddCoins(amount, true);
  const std::string msg = std::to_string(amount) + " coins added successfully";
  // Without a director the message goes to the log, but the coins are credited either way.
  if (AdManager* ad = AdManager::instance) ad->ShowToast(msg);
  else LogInfo("toast: " + msg);
}

void SpringInFromAbove(GameObject* panel, Vec3 rest, float duration) {
  if (!panel) return;
  StopTweens(panel, false, kTweenTransform);
  panel->transform().SetLocalPosition({rest.x, 1000, rest.z});
  PlayTween(MoveLocalY(panel, rest.y, duration).SetEase(Ease::Spring).SetIgnoreTimeScale());
}
