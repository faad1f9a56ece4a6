#include "ads/OtherGameController.h"

#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "platform/object_tweens.h"
#include "platform/os.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/web_image.h"

using namespace pf;

PF_REGISTER_COMPONENT(OtherGameController) {
  t.Field("OtherGameImage", &OtherGameController::OtherGameImage);
  t.Op("Close", &OtherGameController::Close);
  t.Op("MGBtnClick", &OtherGameController::MGBtnClick);
}

void OtherGameController::OnEnable() {
  AdManager* director = AdManager::instance;
  if (director && !director->Config().MgImgLinkList.empty() && !director->MgImgList.empty()) {
    int count = static_cast<int>(director->MgImgList.size());
    OtherGameIndex = Settings().GetInt("LastShownMGIndex", -1) + 1;
    if (OtherGameIndex >= count || OtherGameIndex < 0) OtherGameIndex = 0;
    Settings().SetInt("LastShownMGIndex", OtherGameIndex);
    const PicturePtr& picture = director->MgImgList[static_cast<size_t>(OtherGameIndex)];
    if (picture && OtherGameImage) {
      OtherGameImage->texture = PictureKey(picture);
      StopTweens(gameObject(), false);
      transform().SetLocalScale({0, 0, 1});
      PlayTween(ScaleXY(gameObject(), {1, 1}, 1.0f).SetDelay(0.3f).SetEase(Ease::Spring));
      return;
    }
  }
  // Nothing to show yet (no list, or the picture not downloaded): not this time.
  gameObject()->SetActive(false);
}

void OtherGameController::MGBtnClick() {
  // An entry without a target link (the document may carry none) just closes the tile.
  if (AdManager* director = AdManager::instance) {
    const auto& links = director->Config().MgLinkToList;
    if (OtherGameIndex >= 0 && OtherGameIndex < static_cast<int>(links.size()))
      OS::Get().OpenURL(links[static_cast<size_t>(OtherGameIndex)]);
  }
  Close();
}

void OtherGameController::Close() { gameObject()->SetActive(false); }
