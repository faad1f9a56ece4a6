/*
 * Takes a level from its layout through play to a verdict and an end page. InitLevel picks the
 * stored level and switches its layout on, and BeginGame turns play on a second later. LevelFail
 * or LevelComplete then reports the verdict; a win goes on to ShowLCUI or, for a bonus level, to
 * ShowBonusUI. The waits in these steps are coroutines, and the level state they share (isPause,
 * verdict, gameActive, the completion counters) is also what the timer hooks and Update go by.
 */
#include "flow/GameManager.h"

#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "ui/LevelSelectionHandler.h"
#include "ads/AdManager.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "puzzle/Enemy.h"
#include "puzzle/Fish.h"
#include "puzzle/FishesHandler.h"
#include "puzzle/WaterTrigger.h"
#include "services/PopUpArbiter.h"
#include "services/SoundManager.h"
#include "game/Timer.h"
#include "ui/HelpHandler.h"
#include "ui/UiHandler.h"

using namespace pf;

GameManager* GameManager::Instance = nullptr;
static RunStatic r1(GameManager::Instance);

PF_REGISTER_COMPONENT(GameManager) {
  t.Field("levelsList", &GameManager::levelsList);
  t.Field("bLevelsList", &GameManager::bLevelsList);
  t.Field("_uiHandler", &GameManager::_uiHandler);
  t.Field("_helpHandler", &GameManager::_helpHandler);
  t.Field("lavaEffect", &GameManager::lavaEffect);
  t.Field("lavaWaterContactEffect", &GameManager::lavaWaterContactEffect);
  t.Field("blastEffect", &GameManager::blastEffect);
  t.Field("waterSplashEffect", &GameManager::waterSplashEffect);
  t.Field("stoneBrokenEffect", &GameManager::stoneBrokenEffect);
  t.Field("ShowHomeBtnsFromLevel", &GameManager::ShowHomeBtnsFromLevel);
  t.Field("fish", &GameManager::fish);
  t.Field("type", &GameManager::type);
  t.Field("distanceToMove", &GameManager::distanceToMove);
  t.Field("_waterType", &GameManager::_waterType);
  t.Op("InitLevel", &GameManager::InitLevel);
  t.Op("LevelFail", &GameManager::LevelFail);
  t.Op("LevelComplete", &GameManager::LevelComplete);
  t.Op("ShowLCUI", &GameManager::ShowLCUI);
  t.Op("MakeFishHappy", &GameManager::MakeFishHappy);
  t.Op("MakeFishSad", &GameManager::MakeFishSad);
  t.Op("MakeFishVerySad", &GameManager::MakeFishVerySad);
  t.Op("DisableLevels", &GameManager::DisableLevels);
  t.Op("RemoveKeys", &GameManager::RemoveKeys);
  t.Op("DeactivateGame", &GameManager::DeactivateGame);
  t.Op("ActivateGame", &GameManager::ActivateGame);
  t.Op("BonusLevelComplete", &GameManager::BonusLevelComplete);
  t.Op("Contiue", &GameManager::Contiue);
  t.Op("ResetPlayerToSavePoint", &GameManager::ResetPlayerToSavePoint);
}

void GameManager::Awake() {
  Instance = this;
  LoadProgressOnce();
  Install(this);
  // The clock counts play: a page other than the in-game one, or any pop-up, covers the level.
  Timer::Covered = [] {
    if (PopUpArbiter::Busy()) return true;
    GameManager* gm = Instance;
    UiHandler* ui = gm ? gm->_uiHandler.get() : nullptr;
    // Page indexes 0 and -1 leave the level uncovered; with no UiHandler only a pop-up can stop
    // the clock.
    return ui && ui->currentPageIndex != 0 && ui->currentPageIndex != -1;
  };
  // Time up on a bonus level: the level is lost, as a countdown promises; RETRY plays it again.
  Timer::CountdownEnded = [] {
    // Counts only while play is on and no verdict is in, so a countdown that runs out behind a won
    // level cannot turn it into a loss.
    if (GameManager* gm = Instance; gm && verdict == Verdict::None && gameActive) gm->LevelFail();
  };
  InitLevel();
  UIHandlerBase::starsCollected = 0;
  // With type2 water this waits until MakeFishHappy.
  if (_waterType == WaterType::type1) Physics2D::IgnoreLayerCollision(9, 10, true);
}

void GameManager::OnDestroy() {
  // On a scene change the next GameManager may already be awake; clearing the pointer and hooks
  // then would cut off the new one.
  if (Instance == this) {
    Instance = nullptr;
    Timer::Covered = nullptr;
    Timer::CountdownEnded = nullptr;
  }
  Uninstall(this);
}

GameObject* GameManager::CurrentLayout() const {
  // Levels count from 1 and layouts from 0, so level 1 is levelsList[0]. A level outside the list
  // gives null, which callers must test for.
  int i = LevelSelectionHandler::currentLevel - 1;
  if (i < 0 || i >= static_cast<int>(levelsList.size())) return nullptr;
  return levelsList[static_cast<size_t>(i)].get();
}

void GameManager::StartLevelComplete() { StartSequence(LevelComplete(), "LevelComplete"); }
void GameManager::StartShowLCUI() { StartSequence(ShowLCUI(), "ShowLCUI"); }

GameObject* GameManager::Effect(LevelEffect e) const {
  switch (e) {
    case LevelEffect::Lava: return lavaEffect.get();
    case LevelEffect::LavaWaterContact: return lavaWaterContactEffect.get();
    case LevelEffect::Blast: return blastEffect.get();
    case LevelEffect::WaterSplash: return waterSplashEffect.get();
    case LevelEffect::StoneBroken: return stoneBrokenEffect.get();
  }
  return nullptr;
}

void GameManager::SetStarsCollected(int stars) { UIHandlerBase::starsCollected = stars; }

void GameManager::ShowStar(int i) {
  if (UIHandlerBase* ui = UIHandlerBase::Instance) ui->ShowStar(i);
}

Fish* GameManager::CurrentFish() const { return fish.get(); }
void GameManager::SetCurrentFish(Fish* f) { fish = f; }
FishesHandler* GameManager::CurrentFishesHandler() const { return currentFHandler.get(); }

GameObject* GameManager::FishObject() const {
  Fish* f = fish.get();
  return f ? f->gameObject() : nullptr;
}

void GameManager::InitLevel() {
  int& level = LevelSelectionHandler::currentLevel;
  // With no stored number, the level already in memory serves as the default.
  level = LevelToPlay(Settings().GetInt(GameEnums::levelsCompleted, level));
  // A stored number outside the layouts would index past the list: play the nearest one.
  int count = static_cast<int>(levelsList.size());
  // With 50 layouts a stored 73 plays level 50 and a stored 0 plays level 1. An empty list has no
  // nearest layout, so the number is left alone and CurrentLayout returns null.
  if (count > 0 && (level < 1 || level > count)) {
    int clamped = level < 1 ? 1 : count;
    LogError("stored level " + std::to_string(level) + " is outside 1.." + std::to_string(count) +
             "; playing level " + std::to_string(clamped));
    level = clamped;
  }
  isPause = false;
  verdict = Verdict::None;
  // The countdown belongs to the bonus level alone; any other level counts up again.
  if (isBonusLevel && bonusLevel != level) isBonusLevel = false;
  // Everything goes off first, so the layout switched on below is the only one of these lists left
  // showing.
  for (auto& l : levelsList) if (GameObject* g = l.get()) g->SetActive(false);
  for (auto& l : bLevelsList) if (GameObject* g = l.get()) g->SetActive(false);
  if (GameObject* layout = CurrentLayout()) layout->SetActive(true);

  UiHandler* ui = _uiHandler.get();
  std::string title = "LEVEL " + std::to_string(level);
  if (ui) {
    if (Text* t = ui->levelTxt.get()) t->text = title;
    if (Text* t = ui->lcLevelNumTxt.get()) t->text = title;
  }
  // BeginGame waits a second before it does anything, so the rest of this method, fish set-up
  // included, is done before play turns on.
  StartSequence(BeginGame(), "BeginGame");
  if (ui) {
    ui->HideStars();
    ui->ShowStoredKeys();
  }
  currentFHandler = engine().FindObjectOfType<FishesHandler>();
  if (FishesHandler* fh = currentFHandler.get()) fh->SetupFish();
  // A layout without an Enemy leaves the enemy field as it was.
  if (GameObject* layout = CurrentLayout())
    if (Enemy* e = layout->GetComponentInChildren<Enemy>()) enemy = e;
  MakeFishSad();
  if (ui) {
    ui->FadeInGame();
    ui->ShowFishBtn(true);
  }
}

Sequence GameManager::BeginGame() {
  co_await Wait(1.0);
  if (GameObject* layout = CurrentLayout())
    if (WaterTrigger* goal = layout->GetComponentInChildren<WaterTrigger>()) goal->InitLevelWaterLevels();
  if (HelpHandler* h = _helpHandler.get()) h->ShowHelps();
  // LevelComplete reads this flag: a repeat (1) moves no completion counter and earns no key.
  IsSameLevelPlaying = IsRepeat(LevelSelectionHandler::currentLevel) ? 1 : 0;
  gameActive = true;
  PopUpArbiter::LevelStarted();
  if (AdManager* ad = AdManager::instance) ad->RunActions(AdManager::PageType::InGame, LevelSelectionHandler::currentLevel, 0);
}

Sequence GameManager::LevelComplete() {
  ReportVerdict(Verdict::Won);
  PopUpArbiter::LevelEnded();
  // The sequence waits and hands on a callback, and the controller may be destroyed in between;
  // the Ref then reads as null.
  Ref<GameManager> self = this;
  if (GameObject* f = FishObject()) StopTweens(f, false);
  isPause = true;
  UiHandler* ui = _uiHandler.get();
  if (ui)
    if (GameObject* m = ui->LCMenuObj.get()) m->SetActive(Settings().GetInt("MenuActivated", 0) == 1);
  if (IsSameLevelPlaying == 0) {
    ++totalCompletes;
    ++completesCount;
    ++completesForChest;
    ++completesForUpgrade;
  }
  MarkWon(LevelSelectionHandler::currentLevel);
  // Only a counted completion earns a key: replaying a won level right after an award must not
  // give a key each time.
  if (IsSameLevelPlaying == 0 && chestToOpenLevels != 0 && totalCompletes % chestToOpenLevels == 0) {
    totalCompletes = 0;
    int keys = Settings().GetInt(GameEnums::keysCollected, 0) + 1;
    // The stored count stays within 0 to 3: with 2 keys the player gets a third, and with 3 the
    // number stays at 3. CollectAKey takes an index from 0, hence keys - 1.
    keys = keys < 0 ? 0 : (keys > 3 ? 3 : keys);
    Settings().SetInt(GameEnums::keysCollected, keys);
    if (ui) ui->StartSequence(ui->CollectAKey(keys - 1), "CollectAKey");
    // Saved before the three-second wait, so quitting during the key animation does not leave the
    // reset counter unsaved.
    SaveProgress();
    co_await Wait(3.0);
  }
  SaveProgress();
  if (!self) co_return;
  // Passed on as a callback, so it may run after this sequence has ended; that is why it holds the
  // Ref and tests it again.
  auto endPage = [self] {
    GameManager* gm = self.get();
    if (!gm) return;
    if (isBonusLevel) gm->StartSequence(gm->ShowBonusUI(), "ShowBonusUI");
    else gm->StartSequence(gm->ShowLCUI(), "ShowLCUI");
  };
  if (AdManager* ad = AdManager::instance) ad->ShowRatePopWithCallback(LevelSelectionHandler::currentLevel + 1, endPage);
  else endPage();
}

Sequence GameManager::ShowBonusUI() {
  Ref<UiHandler> ui = _uiHandler.get();
  if (UiHandler* u = ui.get()) {
    u->FadeOutGame();
    // The seconds left are read here, before BonusLevelComplete opens its page over the level.
    u->ShowBonusPay(Timer::SecondsLeft());
  }
  BonusLevelComplete();
  // The layouts stay on for 1.2 seconds after the fade begins, and are switched off only then.
  co_await Wait(1.2);
  DisableLevels();
  WaterTrigger::ClearCounts();
}

// The level-complete page comes up 1.5 seconds after the fade starts: 1.2 with the layouts still
// on, then 0.3 with them off. The UiHandler is held by Ref and fetched again after the waits,
// since it may be gone by then.
Sequence GameManager::ShowLCUI() {
  Ref<UiHandler> ui = _uiHandler.get();
  if (UiHandler* u = ui.get()) u->FadeOutGame();
  co_await Wait(1.2);
  DisableLevels();
  co_await Wait(0.3);
  UiHandler* u = ui.get();
  if (u) u->ShowPage(2, 0);
  StartSequence(lcEffects(), "lcEffects");
  if (u) {
    u->StartSequence(u->ShowScores(), "ShowScores");
    // Decides which of two buttons shows. With bossLevel 5, a completesForChest of 10 leaves 0 and
    // shows the boss button, while 11 leaves 1 and shows the next-level button. A bossLevel of 0
    // means r is 1, so the next-level button shows and nothing is divided by zero.
    int r = bossLevel != 0 ? completesForChest % bossLevel : 1;
    if (GameObject* b = u->bossLvlBtn.get()) b->SetActive(r == 0);
    if (GameObject* n = u->NextLvlBtn.get()) n->SetActive(r != 0);
    u->OfferChestAfterPayout();
  }
  WaterTrigger::ClearCounts();
}

Sequence GameManager::lcEffects() { co_await Wait(1.0); }

void GameManager::LevelFail() {
  ReportVerdict(Verdict::Lost);
  PopUpArbiter::LevelEnded();
  isPause = true;
  // With play off, a countdown that ends later cannot fail the level again, and taps no longer
  // hide the fish button.
  gameActive = false;
  if (UiHandler* ui = _uiHandler.get()) {
    ui->ShowFailRows();
    ui->ShowPage(1, 0.3f);
  }
  // A player who has never set the option gets the vibration, because the default is true.
  if (ArrayPrefs::GetBool("_vibration", true)) OS::Get().Vibrate(200);
}

void GameManager::MakeFishHappy() {
  if (SoundManager* s = SoundManager::obj) s->PlaySource3Clip(2, 0, " no char sound");
  GameObject* f = FishObject();
  if (!f) return;
  if (Animator* a = f->GetComponentInChildren<Animator>(true)) a->SetBool("Happy", true);
  // Earlier movement has to end first, or two tweens would set the fish's position at once.
  StopTweens(f, true);
  if (_waterType == WaterType::type2) {
    // Must come before the switch, because case 2 takes its first stretch from distanceToMove.
    distanceToMove = 1.2f;
    Physics2D::IgnoreLayerCollision(9, 10, true);
  }
  // The tween callbacks can fire after the controller is gone, so they hold a Ref and not a bare
  // this.
  Ref<GameManager> self = this;
  switch (type) {
    case 2: {
      // The body is removed so that physics does not pull against the tween.
      if (auto* rb = f->GetComponent<Rigidbody2D>()) engine().Destroy(rb);
      Vec3 p = f->transform().position();
      // Half a stretch first, so the swim is centred on where the fish began. With distanceToMove
      // 3, a start at x 0 and right pointing along x, it goes to 1.5, then NextDirection1 takes it
      // to -1.5 and NextDirection2 back to 1.5.
      Vec2 r = f->transform().right() * (distanceToMove * 0.5f);
      PlayTween(MoveTo(f, p + Vec3(r), 1.0f).SetEase(Ease::Linear).OnComplete([self] {
        if (GameManager* gm = self.get()) gm->NextDirection1();
      }));
      break;
    }
    case 1: {
      if (auto* rb = f->GetComponent<Rigidbody2D>()) engine().Destroy(rb);
      PlayTween(MoveX(f, f->transform().position().x + 1.5f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::PingPong));
      break;
    }
    case 0: {
      PlayTween(MoveY(f, f->transform().position().y + 1.5f, 0.5f).SetLoops(-1, LoopType::PingPong));
      // This case keeps the body, so its rotation is frozen to stop the fish tipping over as it
      // bobs. The flag is added to the constraints already set.
      if (auto* rb = f->GetComponent<Rigidbody2D>()) rb->SetConstraints(rb->constraints | FreezeRotation);
      break;
    }
    default: break;
  }
  if (Fish* fi = fish.get()) {
    fi->AlphaFish(0.65f);
    fi->EnableSecondCollider();
  }
}

// Turns the fish by negating its x scale and swims a full stretch against its right vector. Each
// of the two methods starts the other when its tween completes, so the swim goes on until the
// tween is stopped or the fish object is gone.
void GameManager::NextDirection1() {
  GameObject* f = FishObject();
  if (!f) return;
  Vec3 s = f->transform().localScale();
  f->transform().SetLocalScale({-s.x, s.y, s.z});
  Ref<GameManager> self = this;
  Vec3 target = f->transform().position() - Vec3(f->transform().right() * distanceToMove);
  PlayTween(MoveTo(f, target, 1.0f).SetEase(Ease::Linear).OnComplete([self] {
    if (GameManager* gm = self.get()) gm->NextDirection2();
  }));
}

void GameManager::NextDirection2() {
  GameObject* f = FishObject();
  if (!f) return;
  Vec3 s = f->transform().localScale();
  f->transform().SetLocalScale({-s.x, s.y, s.z});
  Ref<GameManager> self = this;
  // Added here and subtracted in NextDirection1: the pair counts on the right vector staying the
  // same when the scale is mirrored.
  Vec3 target = f->transform().position() + Vec3(f->transform().right() * distanceToMove);
  PlayTween(MoveTo(f, target, 1.0f).SetEase(Ease::Linear).OnComplete([self] {
    if (GameManager* gm = self.get()) gm->NextDirection1();
  }));
}

void GameManager::MakeFishSad() {
  GameObject* f = FishObject();
  if (!f) return;
  if (Animator* a = f->GetComponentInChildren<Animator>(true)) a->SetBool("Happy", false);
  StopTweens(f, false);
}

void GameManager::MakeFishVerySad() {
  if (GameObject* f = FishObject()) {
    if (Animator* a = f->GetComponentInChildren<Animator>(true)) a->SetBool("Sad", true);
    StopTweens(f, false);
  }
  // Outside the test above, so the sound plays even when there is no fish.
  if (SoundManager* s = SoundManager::obj) s->PlaySource3Clip(3, 0, " no char sound");
}

void GameManager::Update() {
  // The time played goes in before Tick, so the arbiter works with this frame's play time
  // included.
  PopUpArbiter::AddPlayTime(Timer::TakeCounted());
  PopUpArbiter::Tick();
  // A tap on the level hides the fish button; one that a pop-up's control took does not.
  if (Input().GetMouseButtonDown(0) && !Input().PointerConsumed() && gameActive &&
      Input().mousePosition().y > 0.2f * static_cast<float>(Screen().height)) {
    // On a screen 1000 high, a tap at y 200 or less leaves the button showing.
    if (UiHandler* ui = _uiHandler.get()) ui->ShowFishBtn(false);
  }
}

void GameManager::DisableLevels() {
  // Only levelsList is switched off; the layouts in bLevelsList stay as they are until InitLevel.
  for (auto& l : levelsList) if (GameObject* g = l.get()) g->SetActive(false);
}

void GameManager::RemoveKeys() { Settings().SetInt(GameEnums::keysCollected, 0); }

void GameManager::BonusLevelComplete() {
  if (GameObject* rcc = engine().Find("RCCCanvas"))
    if (Canvas* c = rcc->GetComponent<Canvas>()) c->SetEnabled(false);
  isPause = true;
  if (UiHandler* ui = _uiHandler.get()) ui->ShowPage(5, 1);
}
