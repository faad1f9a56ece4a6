// The level-complete and level-fail pages: scores, stars, coins, and every way out of a level.
#include <cmath>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "economy/CoinBurst.h"
#include "services/StoreManager.h"
#include "game/GameEnums.h"
#include "puzzle/LevelFlow.h"
#include "ui/LevelSelectionHandler.h"
#include "game/Timer.h"
#include "platform/audio/audio.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "services/SoundManager.h"
#include "ui/UiHandler.h"

using namespace pf;

namespace {
// NextClickFunction and HomeBtnClick load this scene; SkipLevelOld, Retry and GoMenu load the old
// one below. Both are looked up by name, so they must match the scene names exactly.
constexpr const char* kMenuScene = "MenuScene";
constexpr const char* kOldMenuScene = "Menu";

// Silently skips an index past the end or an unset field, so a scene may wire fewer texts than the
// pages write. Rows 1 to 3 belong to the level-complete page, rows 4 to 6 to the fail page.
void SetText(const std::vector<Ref<Text>>& fields, size_t i, const std::string& s) {
  if (i < fields.size())
    if (Text* t = fields[i].get()) t->text = s;
}

// Called just before each load of the old menu scene; does nothing when no object of that name
// exists.
void DestroyLoadingPage() {
  if (GameObject* p = engine().Find("LoadingPage")) engine().Destroy(p);
}

}  // namespace

// Integer arithmetic keeps the halves exact. Score 51: 153 / 2 gives 76 with a remainder, 76 is
// even and stays. Score 53: 159 / 2 gives 79 with a remainder, 79 is odd and becomes 80.
int UiHandler::CoinsForScore(int score) {
  int threeHalves = score * 3;
  int q = threeHalves / 2;
  if (threeHalves % 2 != 0 && q % 2 != 0) ++q;
  return q;
}

void UiHandler::EndBonusLevel() { LevelState::isBonusLevel = false; }

// ---- Coins ---------------------------------------------------------------------------------

void UiHandler::Credit(int coins, bool toast) { StoreManager::AddCoins(coins, toast); }

// Books the amount twice before waiting: in pendingCoins_, which OnDestroy pays if the scene goes
// first, and as owed with StoreManager. Several of these can run at once, each taking off only its
// own share.
Sequence UiHandler::CreditLater(float wait, int coins, bool toast) {
  pendingCoins_ += coins;
  StoreManager::Owe(coins);
  co_await Wait(wait);
  // Taken off before paying, so OnDestroy can no longer count these coins as still pending.
  pendingCoins_ -= coins;
  if (pendingCoins_ < 0) pendingCoins_ = 0;
  StoreManager::PayOwed(coins, toast);
  // Only the last credit to land brings the chest on. If the page's coins land at 4.5 s while a
  // video's 1000 are still flying, the sum is 1000 here and the button waits for the video's
  // credit.
  if (pendingCoins_ == 0) ShowChestBtnIfDue();
}

// Only marks the button as due. It comes on when a CreditLater brings the pending sum to zero, so
// a credit must be running or still to come.
void UiHandler::OfferChestAfterPayout() {
  if (GameObject* c = chestBtn.get()) c->SetActive(false);
  chestDue_ = true;
}

void UiHandler::ShowChestBtnIfDue() {
  if (!chestDue_) return;
  chestDue_ = false;
  // The flag is spent even when there are too few keys; the button needs at least three.
  if (GameObject* c = chestBtn.get()) c->SetActive(Settings().GetInt(GameEnums::keysCollected, 0) > 2);
}

// ---- Level complete ------------------------------------------------------------------------

Sequence UiHandler::ShowScores() {
  // The score and its coins are decided as the page opens and owed from then on, so a NEXT or
  // HOME tapped before the coins have flown still pays them (OnDestroy pays what is pending).
  LevelState::Score = GameRandom().Range(50, 100);
  LevelState::coinsCollected = CoinsForScore(LevelState::Score);
  // AddCoins is a plain function that hands coinsCollected on by value, so the amount is fixed
  // right here. It has to be set before this line, and later changes to it don't alter the pay.
  StartSequence(AddCoins(), "AddCoins");
  co_await Wait(0.5);
  StartSequence(ShowStars(), "ShowStars");
  StartSequence(ShowBossLevelProgress(), "ShowBossLevelProgress");
  StartSequence(CalcFishProgress(), "CalcFishProgress");
  co_await Wait(2.0);
  // 2.5 s after the page opened. The three counters start at staggered delays of 1, 2 and 2.5 s,
  // and each holds a Ref that is checked per step, because a tween can outlast the handler.
  if (!textfields.empty()) {
    Ref<UiHandler> self = this;
    GameObject* me = gameObject();
    PlayTween(ValueTo(me, 0, static_cast<float>(LevelState::Score), 2.0f, [self](float v) {
                if (UiHandler* u = self.get()) u->OnUpdateVal(v);
              }).SetDelay(1.0f));
    PlayTween(ValueTo(me, 0, static_cast<float>(LevelState::coinsCollected), 2.0f, [self](float v) {
                if (UiHandler* u = self.get()) u->OnUpdateCash(v);
              }).SetDelay(2.0f));
    PlayTween(ValueTo(me, 0, static_cast<float>(Timer::TimeSpent()), 1.5f, [self](float v) {
                if (UiHandler* u = self.get()) u->OnFlipUpdate(v);
              }).SetDelay(2.5f));
  }
  // A boss level gets no coin flight here, but its coins are still paid by the AddCoins sequence
  // started above.
  if (LevelState::isBossLevel) {
    LevelState::isBossLevel = false;
  } else {
    CollectCoinAnimation();
  }
  if (LevelState::Score > Settings().GetInt(GameEnums::bestScore, 0))
    Settings().SetInt(GameEnums::bestScore, LevelState::Score);
}

void UiHandler::OnUpdateVal(float v) { SetText(textfields, 1, std::to_string(static_cast<int>(std::lround(v)))); }
// Ignores the tweened value and writes the final amount at once, so the coins don't count up; the
// tween only decides when the number appears.
void UiHandler::OnUpdateCash(float) { SetText(textfields, 2, std::to_string(LevelState::coinsCollected)); }
void UiHandler::OnFlipUpdate(float v) { SetText(textfields, 3, std::to_string(static_cast<int>(std::lround(v))) + " Sec"); }

// Star i comes on 1.0 + 0.5 * i seconds after the start: 1.0, 1.5 and 2.0 s for three stars. The
// loop stops at the shorter of the earned count and the animators wired in the scene.
Sequence UiHandler::ShowStars() {
  co_await Wait(1.0);
  for (int i = 0; i < starsCollected && i < static_cast<int>(starAnimators.size()); ++i) {
    if (Animator* a = starAnimators[static_cast<size_t>(i)].get()) {
      // The star's picture comes on with its animator.
      if (Image* img = a->GetComponent<Image>()) img->SetEnabled(true);
      a->SetEnabled(true);
      GameObject* s = a->gameObject();
      PlayTween(PunchScale(s, {0.6f, 0.6f, 0.6f}, 0.45f, 4, 0.8f));
      if (auto* ps = s->GetComponentInChildren<ParticleSystem>(true)) ps->Play();
      if (SoundManager::obj && !SoundManager::ismutesound)
        if (auto* src = s->GetComponentInChildren<AudioSource>(true)) src->Play();
    }
    // Outside the null check, so an empty slot still takes its half second and the rhythm of the
    // later stars holds.
    co_await Wait(0.5);
  }
}

// Purely visual: the money comes from CreditLater. Started at 2.5 s with a soundStart of 2.0 s, it
// meets the credit at 4.5 s.
void UiHandler::CollectCoinAnimation() {
  CoinBurst burst;
  burst.coinRef = coinRef;
  burst.destinatioPoint = destinatioPoint;
  burst.origin = CoinBurst::CanvasCentre(creationPoint.get());
  burst.moveDelayExtra = 0.5f;
  burst.destroyAfter = 3.0f;
  burst.soundStart = 2.0f;
  burst.soundStep = 0.1f;
  burst.Play();
}

// Paid when the flying coins reach the wallet: 4.5 s after the page opened.
Sequence UiHandler::AddCoins() { return CreditLater(4.5f, LevelState::coinsCollected, false); }

// ---- Leaving a level -----------------------------------------------------------------------

void UiHandler::NextLevel() {
  // The callback may run only after an offer pop-up closes, so it holds a Ref rather than a raw
  // pointer. With or without an AdManager, the way on is OnNextFun.
  Ref<UiHandler> self = this;
  if (AdManager* ad = AdManager::instance) {
    ad->RunActions(AdManager::Actiontype::LC_Next, LevelSelectionHandler::currentLevel, LevelState::Score);
    ad->CheckUpgradeUnlockPopup(LevelSelectionHandler::currentLevel + 1, [self] {
      if (UiHandler* u = self.get()) u->OnNextFun();
    });
  } else {
    OnNextFun();
  }
}

void UiHandler::StoreNextLevel() {
  int& unlocked = LevelSelectionHandler::unlockedLevels;
  // A reference to the shared static, so this also refreshes unlockedLevels from the settings,
  // even when a replay returns before storing.
  unlocked = Settings().GetInt(GameEnums::levelsCompleted, 1);
  // Next or skip ends a replay of an earlier level and leaves the progress as it was (the level
  // just below the stored one would otherwise move it past a level never played).
  const bool replay = LevelState::chosenLevel > 0;
  LevelState::chosenLevel = 0;
  if (replay) return;
  // Stored level 5: playing level 5 moves it to 6, playing level 3 leaves it at 5. Level 4 also
  // passes the test, which is why a replay must return before this line.
  if (LevelSelectionHandler::currentLevel >= unlocked - 1) ++unlocked;
  LevelState::StoreLevel(unlocked);
}

void UiHandler::OnNextFun() {
  LevelFlow* gm = LevelFlow::Current();
  const int level = LevelSelectionHandler::currentLevel;
  // Without a LevelFlow the count is 0, so the coming-soon branch is taken. That branch returns
  // before anything is stored, so the progress stays put.
  const int count = gm ? gm->LayoutCount() : 0;
  if (level >= count) {
    if (GameObject* p = comingSoonPopup.get()) p->SetActive(true);
    return;
  }
  // A replayed level leads back to the stored one, not into a bonus round of its own.
  const bool replay = LevelState::chosenLevel > 0;
  // Clears chosenLevel, so the replay flag has to be read before this call.
  StoreNextLevel();
  Time().timeScale = 1;
  for (int b : bonusTriggerLevels) {
    if (b == level && !replay) {
      // Level 10 with the default trigger list ends here: the flag is set and the same scene is
      // loaded again. OnlyRetry serves for the reload because it leaves isBonusLevel alone, while
      // NextClickFunction would clear it.
      LevelState::isBonusLevel = true;
      LevelState::bonusLevel = Settings().GetInt(GameEnums::levelsCompleted, level + 1);
      StartPageIndex = 0;
      OnlyRetry();
      return;
    }
  }
  NextClickFunction();
}

// Ends in one of three ways: page 3 inside the running scene, a reload of the scene, or the menu
// scene. The menu is forced on the player only once, as MenuActivated then keeps later calls in
// the first branch.
void UiHandler::NextClickFunction() {
  EndBonusLevel();
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(true);
  LevelFlow* gm = LevelFlow::Current();
  const int fromLevel = gm ? gm->HomeButtonsFromLevel() : 5;
  // With the fallback of 5, levels 1 to 4 stay in the level scene; the first call at level 5 or
  // above goes to the menu, and later ones stay again.
  if (LevelSelectionHandler::currentLevel < fromLevel || Settings().GetInt("MenuActivated", 0) != 0) {
    // From six completions on, page 3 takes the place of the reload. No scene load follows, so the
    // loading object is hidden again and InitLevel sets up the next level by hand.
    if (LevelState::completesForUpgrade > 5) {
      if (GameObject* l = LoadingDelayObj.get()) l->SetActive(false);
      LevelState::completesForUpgrade = 0;
      LevelState::SaveProgress();
      StartSequence(ShowPageFun(3, 0), "ShowPageFun");
      StartPageIndex = 0;
      if (gm) gm->InitLevel();
      return;
    }
    StartPageIndex = 0;
    engine().LoadScene(engine().ActiveSceneName());
    return;
  }
  Settings().SetInt("MenuActivated", 1);
  StartPageIndex = 0;
  engine().LoadScene(kMenuScene);
}

void UiHandler::OnlyRetry() {
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(true);
  // A retry is no repeat by itself: a level lost and then won is won for the first time.
  Time().timeScale = 1;
  ++totalRetrys;
  engine().LoadScene(engine().ActiveSceneName());
  StartPageIndex = 0;
}

void UiHandler::HomeBtnClick() {
  // The pause action is for the pause page, index 4; HOME on another page skips it.
  if (AdManager* ad = AdManager::instance; ad && currentPageIndex == 4)
    ad->RunActions(AdManager::Actiontype::Pause_Home, LevelSelectionHandler::currentLevel, 0);
  EndBonusLevel();
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(true);
  engine().LoadScene(kMenuScene);
  StartPageIndex = 0;
  Time().timeScale = 1;
  // The controller applies its own first-level and rest-time limits, so this call need not show an
  // advert.
  if (auto* ads = GoogleAdMobController_Single::instance) ads->ShowInterstitialAd();
}

void UiHandler::SkipLevel() {
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  Ref<UiHandler> self = this;
  // The reward arrives later through the callback. An unrewarded video changes nothing, and
  // neither does a handler that has gone by then.
  ads->ShowRewardedAd([self](bool rewarded) {
    if (!rewarded) return;
    if (UiHandler* u = self.get()) u->StartSequence(u->OnSkip(), "OnSkip");
  });
}

Sequence UiHandler::OnSkip() {
  LevelFlow* gm = LevelFlow::Current();
  const int count = gm ? gm->LayoutCount() : 0;
  if (LevelSelectionHandler::currentLevel >= count) co_return;
  EndBonusLevel();
  // Stored before the two-second notice, so leaving while the notice is up keeps the skip.
  StoreNextLevel();
  Time().timeScale = 1;
  StartPageIndex = 0;
  if (GameObject* info = lvlSkippedInfo.get()) info->SetActive(true);
  co_await Wait(2.0);
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(true);
  engine().LoadScene(engine().ActiveSceneName());
}

void UiHandler::SkipLevelOld() {
  // Stops the fail countdown before the video, so Update can't open the retry page behind it.
  startTimer = false;
  timerVal = 5;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  Ref<UiHandler> self = this;
  ads->ShowRewardedAd([self](bool rewarded) {
    if (!rewarded || !self) return;
    EndBonusLevel();
    int& unlocked = LevelSelectionHandler::unlockedLevels;
    if (LevelSelectionHandler::currentLevel >= unlocked - 1) ++unlocked;
    LevelState::StoreLevel(unlocked);
    Time().timeScale = 1;
    StartPageIndex = 4;
    DestroyLoadingPage();
    engine().LoadScene(kOldMenuScene);
  });
}

// Serves both end pages: isLf picks the fail page's coin objects, otherwise the level-complete
// page's.
void UiHandler::WatchToAddCoinsLF(bool isLf) {
  if (!AdManager::instance) return;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  Ref<UiHandler> self = this;
  ads->ShowRewardedAd([self, isLf](bool rewarded) {
    if (!rewarded) return;
    UiHandler* u = self.get();
    if (!u) return;  // the page went before the video paid: nothing was announced
    if (isLf) u->AddCoinsFromVideoLF();
    else u->AddCoinsFromVideoLC();
  });
}

void UiHandler::VideoCoinFlight(bool failPage) {
  CoinBurst burst;
  burst.coinRef = failPage ? coinRefLf : coinRef;
  burst.destinatioPoint = failPage ? destinatioPointLf : destinatioPoint;
  burst.origin = CoinBurst::CanvasCentre(burst.coinRef.get());
  burst.moveDelayExtra = 0.1f;
  burst.destroyAfter = 2.5f;
  burst.Play();
  // AddCoinsLF pays the same 1000 coins for both pages, after 2 s and with a toast. It goes
  // through CreditLater, so the chest button waits for it too.
  StartSequence(AddCoinsLF(), "AddCoinsLF");
}

void UiHandler::AddCoinsFromVideoLF() { VideoCoinFlight(true); }
void UiHandler::AddCoinsFromVideoLC() { VideoCoinFlight(false); }

Sequence UiHandler::AddCoinsLF() { return CreditLater(2.0f, 1000, true); }

void UiHandler::Retry() {
  EndBonusLevel();
  Time().timeScale = 1;
  ++totalRetrys;
  StartPageIndex = 5;
  DestroyLoadingPage();
  engine().LoadScene(kOldMenuScene);
}

void UiHandler::GoMenu() {
  EndBonusLevel();
  StartPageIndex = 0;
  Time().timeScale = 1;
  DestroyLoadingPage();
  engine().LoadScene(kOldMenuScene);
}

void UiHandler::ResetGame() {
  EndBonusLevel();
  LevelSelectionHandler::unlockedLevels = 0;
  LevelState::StoreLevel(1);
  StartPageIndex = 0;
  engine().LoadScene(engine().ActiveSceneName());
}

// ---- Level fail and the continue flow ------------------------------------------------------

void UiHandler::ShowFail(std::string) { Fail(); }

// Odd fails (first, third) put the player straight back at the save point; even ones open page 3
// with the countdown running.
void UiHandler::Fail() {
  ++totalFails;
  // For an odd fail, ContinueGame clears this again at once, so the countdown never ticks.
  startTimer = true;
  if (totalFails % 2 == 1) {
    ContinueGame();
    return;
  }
  if (GameObject* rcc = engine().Find("RCCCanvas"))
    if (Canvas* c = rcc->GetComponent<Canvas>()) c->SetEnabled(false);
  StartSequence(ShowPageFun(3, 0), "ShowPageFun");
  for (auto& t : TryAgainTypes)
    if (GameObject* g = t.get()) g->SetActive(false);
  if (!TryAgainTypes.empty())
    if (GameObject* g = TryAgainTypes[0].get()) g->SetActive(true);
}

void UiHandler::Update() {
  ShowMoves();
  if (!startTimer) return;
  // Runs from 5 down to -2. The continue button locks at 0 and the retry page opens two seconds
  // later; the bars show timerVal / 5, so 2.5 s left is half full.
  timerVal -= Time().deltaTime;
  float fill = timerVal / 5.0f;
  if (Image* i = failtimer.get()) i->fillAmount = fill;
  if (Image* i = failTimer2.get()) i->fillAmount = fill;
  if (Text* t = timerTxt.get()) {
    long s = std::lround(timerVal);
    t->text = std::to_string(s < 0 ? 0 : (s > 10 ? 10 : s));
  }
  if (timerVal <= 0)
    if (Button* b = continueBtn.get()) b->SetInteractable(false);
  if (timerVal <= -2) {
    // Cleared first, so the retry page, which pays coins, is started once per countdown.
    startTimer = false;
    CancelInvoke("Fail");
    StartSequence(ShowRetryPage(0), "ShowRetryPage");
  }
  if (GameObject* t = tapbtn.get()) t->SetActive(true);
  if (GameObject* r = resumeBtn.get()) r->SetActive(false);
}

void UiHandler::VideoContinue() {
  auto* ads = GoogleAdMobController_Single::instance;
  if (!AdManager::instance || !ads) {
    // Without the ad services the continue is free rather than blocked.
    ContinueGame();
    return;
  }
  Ref<UiHandler> self = this;
  ads->ShowRewardedAd([self](bool rewarded) {
    if (!rewarded) return;
    if (UiHandler* u = self.get()) u->ContinueGame();
  });
}

void UiHandler::ContinueGame() {
  startTimer = false;
  timerVal = 5;
  ShowPage(0);
  if (LevelFlow* gm = LevelFlow::Current()) gm->ResetPlayerToSavePoint();
}

Sequence UiHandler::ShowRetryPage(int val) {
  // The skip offer needs three fails or more and level 2 or above.
  if (GameObject* s = skipLevel.get()) s->SetActive(totalFails >= 3 && LevelSelectionHandler::currentLevel >= 2);
  co_await Wait(val);
  ShowPage(1);
  // Pays at once, so each run of this sequence credits again. It also comes before RunActions
  // below, which passes on the best score it may have raised.
  ShowFailScores();
  if (GameObject* rcc = engine().Find("RCCCanvas"))
    if (Canvas* c = rcc->GetComponent<Canvas>()) c->SetEnabled(false);
  if (AdManager* ad = AdManager::instance)
    ad->RunActions(AdManager::PageType::LFPage, LevelSelectionHandler::currentLevel + 1,
                   Settings().GetInt(GameEnums::bestScore, 0));
}

void UiHandler::ReturnToPage(int index) {
  UIHandlerBase::ReturnToPage(index);
  // Back from the chest page: the keys are spent. Before the page's coins land it stays off.
  if (index == 2 && !chestDue_)
    if (GameObject* c = chestBtn.get()) c->SetActive(Settings().GetInt(GameEnums::keysCollected, 0) > 2);
}

void UiHandler::ShowFailRows() {
  // A lost level scores nothing and this page pays nothing by itself (its video button pays
  // its own amount); the time is the play time of the level.
  SetText(textfields, 4, "0");
  SetText(textfields, 5, "0");
  SetText(textfields, 6, std::to_string(static_cast<int>(std::lround(Timer::TimeSpent()))) + " Sec");
}

void UiHandler::ShowFailScores() {
  // The page shows twice the last score and pays half of that. The doubled value is the page's
  // own: storing it back would double the score (and the pay) again at every fail.
  const int shown = LevelState::Score * 2;
  // A last score of 60 shows as 120 and pays 60.
  LevelState::coinsCollected = shown / 2;
  if (!textfields.empty()) {
    Ref<UiHandler> self = this;
    GameObject* me = gameObject();
    PlayTween(ValueTo(me, 0, static_cast<float>(shown), 2.0f, [self](float v) {
                if (UiHandler* u = self.get()) u->OnUpdateVal2(v);
              }).SetDelay(0.5f));
    PlayTween(ValueTo(me, 0, static_cast<float>(LevelState::coinsCollected), 2.0f, [self](float v) {
                if (UiHandler* u = self.get()) u->OnUpdateCash2(v);
              }).SetDelay(0.5f));
    PlayTween(ValueTo(me, 0, static_cast<float>(Timer::TimeSpent()), 2.0f, [self](float v) {
                if (UiHandler* u = self.get()) u->OnFlipUpdate2(v);
              }).SetDelay(0.5f));
  }
  // Paid immediately, not through CreditLater: the counters above are only for show, and leaving
  // the page early can't lose the coins.
  Credit(LevelState::coinsCollected, false);
  if (shown > Settings().GetInt(GameEnums::bestScore, 0)) Settings().SetInt(GameEnums::bestScore, shown);
}

void UiHandler::OnUpdateVal2(float v) { SetText(textfields, 4, std::to_string(static_cast<int>(std::lround(v)))); }
void UiHandler::OnUpdateCash2(float) { SetText(textfields, 5, std::to_string(LevelState::coinsCollected)); }
void UiHandler::OnFlipUpdate2(float v) { SetText(textfields, 6, std::to_string(static_cast<int>(std::lround(v))) + " Sec"); }

void UiHandler::ExitGame() {
  StartSequence(ShowRetryPage(0), "ShowRetryPage");
  Time().timeScale = 1;
}

void UiHandler::cancelTimer() {
  // Fail starts the countdown without refilling it, so the full five seconds have to be restored
  // here.
  startTimer = false;
  timerVal = 5;
}
