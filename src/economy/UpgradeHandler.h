#pragma once
// The fish collection page of the level scene: nine tiles with prices, locks and video badges,
// a large preview, browse, buy and select, and a coin video. Ownership and the video counters
// are the game's, kept in statics and the store, so gift pages and meters go through here.
#include <string>
#include <vector>

#include "economy/CoinBurst.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace pf { class ParticleSystem; }

class UpgradeHandler : public pf::Component {
 public:
  // How a tile's "Fish" image looks: the picture it shows.
  struct Picture {
    pf::ShapeKind shape = pf::ShapeKind::Rect;
    std::string sprite;
    pf::Color color;
    pf::Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
    float cornerRadius = 12;
    static Picture Of(const pf::Image& img);
    void ApplyTo(pf::Image& img) const;
  };

  static int totalUpgrades;
  static std::vector<bool> unlocked;
  static std::vector<int> WatchToUnlockCountPrefStatus;
  static int selectUpgrade;
  static UpgradeHandler* Instance;

  std::vector<pf::Ref<pf::GameObject>> upgrades;
  std::vector<int> prices{0, 2000, 3000, 5000, 6000, 8000, 10000, 12000, 13000, 15000, 18000, 20000, 25000};
  std::vector<int> WatchCountToUnlock{0, 0, 0, 0, 0, 0, 2, 0, 5};
  pf::Ref<pf::Image> lockFish;  // a hidden image whose look is the locked picture
  std::vector<Picture> fishImages;
  pf::Ref<pf::GameObject> fishPreview;
  pf::Ref<pf::GameObject> selectBtn, buyBtn;
  pf::Ref<pf::Text> fishBuyPriceTxt;
  pf::Ref<pf::Button> prevBtn, nxtBtn;
  pf::Ref<pf::GameObject> upgradeCamera;
  pf::Ref<pf::ParticleSystem> unlockEffect;
  pf::Ref<pf::Image> blackScreen;
  pf::Ref<pf::Text> videoRewardCoinsTxt;
  int reward = 1000;
  pf::Ref<pf::GameObject> coinRef, destinatioPoint;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  // Reloads the owned flags, forces fish 0 owned and stores them.
  static std::vector<bool> GetUnlockedFishes();
  // Stores the owned fish. A damaged stored record is first kept as it was under
  // "<key>.damaged": a new fish must be saved, the fish the record held must not be lost with it.
  static void SaveOwned(const std::vector<bool>& owned);
  // The record is there but cannot be read: reads show the first fish only and write nothing.
  static bool OwnedRecordDamaged();

  void SelectFish(pf::RectTransform* tile);
  void BuyChar(int type);
  void Next();
  void Prev();
  void WatchToAddCoins(pf::Button* btn);
  void UnlockRandom();
  pf::Sequence Unlock(int i, float delay);
  void WatchToUnlock(int i);
  void WatchToUnlockSuccess(int i);
  void BackFromUpgrade();
  void ShowStore();
  void CloseMe();

  // Back to the state of a fresh process (the run-state reset and tests).
  static void ResetRunState();

 private:
  bool closing_ = false;  // CloseMe's fade is under way
  static void LoadOwned();
  static void LoadCounts();
  static bool Owned(int i);
  int TileIndex(const pf::GameObject* tile) const;
  pf::GameObject* Tile(int i) const;
  static pf::GameObject* Child(pf::GameObject* tile, const std::string& name);
  static pf::Text* TileText(pf::GameObject* tile, const std::string& name);
  static pf::Image* TileImage(pf::GameObject* tile);
  void ShowButtonsFor(int fish);
  bool Buyable(int fish) const;
  void ShowBrowsed();
  void Browse(int i);
  void WriteWatchCount(int i);
  void RebuildPictures();
  pf::Sequence CoinVideoCredit();
  int pendingVideoCoins_ = 0;  // a credited video whose wait the page did not live through
};
