/*
 * Rotates through the downloaded more-games pictures, one step per enabling, and opens the
 * matching link on a tap. OnEnable picks the index, remembers it in the settings and either starts
 * the grow-in or switches the object off again. MGBtnClick relies on that same index, so the
 * director's picture list and the configuration's link list are read by position.
 */
#include "ads/OtherGameController.h"

#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/net/runtime_pictures.h"
#include "platform/store/settings.h"

using namespace pf;

PF_REGISTER_COMPONENT(OtherGameController) {
  t.Field("OtherGameImage", &OtherGameController::OtherGameImage);
  t.Op("Close", &OtherGameController::Close);
  t.Op("MGBtnClick", &OtherGameController::MGBtnClick);
}

void OtherGameController::OnEnable() {
  shown_ = false;
  AdManager* ad = AdManager::instance;
  if (ad && !ad->Config().MgImgLinkList.empty() && !ad->MgImgList.empty()) {
    const int n = static_cast<int>(ad->MgImgList.size());
    // With three pictures a stored 2 becomes 3 and wraps to 0; with nothing stored, -1 + 1 starts
    // at 0. The wrap also covers a list that has become shorter since the last run.
    OtherGameIndex = Settings().GetInt(kLastShownKey, -1) + 1;
    if (OtherGameIndex >= n || OtherGameIndex < 0) OtherGameIndex = 0;
    // Saved before the picture is checked, so an entry without a picture hides the tile once and
    // the next showing moves on.
    Settings().SetInt(kLastShownKey, OtherGameIndex);
    const PicturePtr& pic = ad->MgImgList[static_cast<size_t>(OtherGameIndex)];
    if (pic) {
      if (RawImage* img = OtherGameImage.get()) img->texture = PictureKey(pic);
      GameObject* tile = gameObject();
      StopTweens(tile, false, kTweenTransform);
      tile->transform().SetLocalScale({0, 0, 1});
      PlayTween(ScaleXY(tile, {1, 1}, 1).SetDelay(0.3f).SetEase(Ease::Spring).SetIgnoreTimeScale());
      shown_ = true;
      return;
    }
  }
  gameObject()->SetActive(false);
}

void OtherGameController::MGBtnClick() {
  AdManager* ad = AdManager::instance;
  const std::vector<std::string>* links = ad ? &ad->Config().MgLinkToList : nullptr;
  // An entry may have a picture and no link: the tap then only closes the tile.
  if (links && OtherGameIndex >= 0 && OtherGameIndex < static_cast<int>(links->size()) &&
      !(*links)[static_cast<size_t>(OtherGameIndex)].empty())
    OS::Get().OpenURL((*links)[static_cast<size_t>(OtherGameIndex)]);
  else
    LogInfo("more games: no link for entry " + std::to_string(OtherGameIndex));
  Close();
}

void OtherGameController::Close() { gameObject()->SetActive(false); }
