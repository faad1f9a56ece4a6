/*
 * Switches between the pages of the menu and level scenes and guards what the player may do on
 * them. The ShowPage overloads, ReturnToPage and ShowMenu start ShowPageFun, which sends the old
 * page off, waits, shows the new one and then starts its music, ad reports and level-end notice.
 * currentPageIndex changes before those waits, so guards such as ResumeGame's already see the page
 * on its way. The same index can mean different pages in the two kinds of scene, and InLevelScene
 * decides which. Rewind, hint and replay also need their page to be alone on screen.
 */
#include "ui/UIHandlerBase.h"
#include "services/PopUpArbiter.h"

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "game/GameEnums.h"
#include "puzzle/LevelFlow.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/physics/particles.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/input/input_record.h"
#include "platform/store/settings.h"
#include "services/SoundManager.h"
#include "shell/UIBase.h"

using namespace pf;

std::string UIHandlerBase::GameSceneName = "MainGame_New";
static RunStatic r1(UIHandlerBase::GameSceneName);
UIHandlerBase* UIHandlerBase::Instance = nullptr;
static RunStatic r2(UIHandlerBase::Instance);
int UIHandlerBase::starsCollected = 0;
int UIHandlerBase::totalRetrys = 0;

static RunStatic s2("UIHandlerBase.starsCollected", UIHandlerBase::starsCollected);
static RunStatic s3("UIHandlerBase.totalRetrys", UIHandlerBase::totalRetrys);
// Reads -1 when no handler is alive, which no real page index can be.
static StaticRegistration s4("UIHandlerBase.currentPageIndex",
                             [] { return Var(UIHandlerBase::Instance ? UIHandlerBase::Instance->currentPageIndex : -1); });

PF_REGISTER_COMPONENT(UIHandlerBase) {
  t.Field("pages", &UIHandlerBase::pages);
  t.Field("_soundManager", &UIHandlerBase::_soundManager);
  t.Field("LoadingDelayObj", &UIHandlerBase::LoadingDelayObj);
  t.Field("SettingsMenuObj", &UIHandlerBase::SettingsMenuObj);
  t.Field("testVideoButton", &UIHandlerBase::testVideoButton);
  t.Field("textfields", &UIHandlerBase::textfields);
  t.Field("fishUnlockInfo", &UIHandlerBase::fishUnlockInfo);
  t.Field("fishUnlockTitle", &UIHandlerBase::fishUnlockTitle);
  t.Field("fishUnlockLaterBtn", &UIHandlerBase::fishUnlockLaterBtn);
  t.Field("storeBackBtn", &UIHandlerBase::storeBackBtn);
  t.Field("starAnimators", &UIHandlerBase::starAnimators);
  t.Field("stars", &UIHandlerBase::stars);
  t.Field("fadeAnimator", &UIHandlerBase::fadeAnimator);
  t.Field("bossIntro", &UIHandlerBase::bossIntro);
  t.Field("showBossIntro", &UIHandlerBase::showBossIntro);
  t.Field("FishBtn", &UIHandlerBase::FishBtn);
  t.Field("sounOn", &UIHandlerBase::sounOn);
  t.Field("soundOff", &UIHandlerBase::soundOff);
  t.Field("normalTimer", &UIHandlerBase::normalTimer);
  t.Field("lvlSkippedInfo", &UIHandlerBase::lvlSkippedInfo);
  t.Field("skipLevel", &UIHandlerBase::skipLevel);
  t.Field("coinRef", &UIHandlerBase::coinRef);
  t.Field("creationPoint", &UIHandlerBase::creationPoint);
  t.Field("destinatioPoint", &UIHandlerBase::destinatioPoint);
  t.Field("coinRefLf", &UIHandlerBase::coinRefLf);
  t.Field("destinatioPointLf", &UIHandlerBase::destinatioPointLf);
  t.Field("failtimer", &UIHandlerBase::failtimer);
  t.Field("failTimer2", &UIHandlerBase::failTimer2);
  t.Field("timerTxt", &UIHandlerBase::timerTxt);
  t.Field("continueBtn", &UIHandlerBase::continueBtn);
  t.Field("tapbtn", &UIHandlerBase::tapbtn);
  t.Field("resumeBtn", &UIHandlerBase::resumeBtn);
  t.Field("TryAgainTypes", &UIHandlerBase::TryAgainTypes);
  t.Field("timerVal", &UIHandlerBase::timerVal);
  t.Field("bossSet1", &UIHandlerBase::bossSet1);
  t.Field("bossSet2", &UIHandlerBase::bossSet2);
  t.Field("bossProgressDots", &UIHandlerBase::bossProgressDots);
  t.Field("bossProgressDots2", &UIHandlerBase::bossProgressDots2);
  t.Field("bossProgressBar", &UIHandlerBase::bossProgressBar);
  t.Field("bossEffectImg", &UIHandlerBase::bossEffectImg);
  t.Field("fishProgressBar", &UIHandlerBase::fishProgressBar);
  t.Field("fishProgressTxt", &UIHandlerBase::fishProgressTxt);
  t.Field("levelsTarget", &UIHandlerBase::levelsTarget);
  t.Field("keys", &UIHandlerBase::keys);
  t.Field("keyRef", &UIHandlerBase::keyRef);
  t.Field("keyOrgPoint", &UIHandlerBase::keyOrgPoint);
  t.Op("ShowStoredKeys", &UIHandlerBase::ShowStoredKeys);
  t.Op("ShowFishUnlock", &UIHandlerBase::ShowFishUnlock);
  t.Op("ShowFishSelection", &UIHandlerBase::ShowFishSelection);
  t.Op("ShowFishSelectionFromFishUnlock", &UIHandlerBase::ShowFishSelectionFromFishUnlock);
  t.Op("CloseFishSelection", &UIHandlerBase::CloseFishSelection);
  // The cast picks the one-argument overload; the bare name would be ambiguous, as ShowPage also
  // has a version with a delay.
  t.Op("ShowPage", static_cast<void (UIHandlerBase::*)(int)>(&UIHandlerBase::ShowPage));
  t.Op("RewindLevel", &UIHandlerBase::RewindLevel);
  t.Op("WatchReplay", &UIHandlerBase::WatchReplay);
  t.Op("PauseGame", &UIHandlerBase::PauseGame);
  t.Op("ResumeGame", &UIHandlerBase::ResumeGame);
  t.Op("HideBossIntro", &UIHandlerBase::HideBossIntro);
  t.Op("CheckBack", &UIHandlerBase::CheckBack);
  t.Op("CheckSoundBtn", &UIHandlerBase::CheckSoundBtn);
  t.Op("SoundOn", &UIHandlerBase::SoundOn);
  t.Op("SoundOff", &UIHandlerBase::SoundOff);
  t.Op("ShowMenu", &UIHandlerBase::ShowMenu);
  t.Op("OpenLink", &UIHandlerBase::OpenLink);
  t.Op("FLikeClick", &UIHandlerBase::FLikeClick);
  t.Op("ShowScoreIngame", &UIHandlerBase::ShowScoreIngame);
  t.Op("StartGame", &UIHandlerBase::StartGame);
  t.Op("ShowStar", &UIHandlerBase::ShowStar);
  t.Op("HideStars", &UIHandlerBase::HideStars);
  t.Op("ShowFishBtn", &UIHandlerBase::ShowFishBtn);
  t.Op("LFRunactionCall", &UIHandlerBase::LFRunactionCall);
  t.Op("LCRunactionCall", &UIHandlerBase::LCRunactionCall);
  t.Op("CheckIngameUiActive", &UIHandlerBase::CheckIngameUiActive);
  t.Op("CancelCheckIngameUIActive", &UIHandlerBase::CancelCheckIngameUIActive);
}

void UIHandlerBase::Awake() {
  Instance = this;
  Install(this);
  // The buttons follow the mute flag from the start, not the state they were saved in.
  CheckSoundBtn();
}

void UIHandlerBase::OnEnable() {
  if (GameObject* n = normalTimer.get()) n->SetActive(false);
}

void UIHandlerBase::OnDestroy() {
  // A handler that has already been replaced must not clear the pointer of its successor.
  if (Instance == this) Instance = nullptr;
  Uninstall(this);
}

bool UIHandlerBase::InLevelScene() {
  // A part of the name is enough: with "MainGame_New" set, a scene called "MainGame_New_2" would
  // count as a level scene too.
  return engine().ActiveSceneName().find(GameSceneName) != std::string::npos;
}

void UIHandlerBase::Start() {
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(false);
  // Whoever loads the scene sets StartPageIndex first, as LoadSceneOnClick does with 0; here it
  // becomes the first page.
  ShowPage(StartPageIndex);
  // This test wants the exact scene name, so it is narrower than InLevelScene.
  if (engine().ActiveSceneName() == GameSceneName)
    if (Button* b = testVideoButton.get()) b->gameObject()->SetActive(false);
  totalFails = 0;
  // The settings object shows when the stored flag is exactly 1; a missing flag counts as 0.
  if (GameObject* s = SettingsMenuObj.get()) s->SetActive(Settings().GetInt("MenuActivated", 0) == 1);
}

void UIHandlerBase::ShowPage(int index) {
  // Page 4 is the pause page in a level. gameActive may still be true under it, so the repeating
  // check would see page 0 gone and bring it back over the pause.
  if (index == 4) CancelCheckIngameUIActive();
  StartSequence(ShowPageFun(index, 0), "ShowPageFun");
}

GameObject* UIHandlerBase::ShownPage() const {
  // Covers both an index below zero and one past the list, so callers must be ready for null; an
  // empty slot may give null as well.
  if (currentPageIndex < 0 || currentPageIndex >= static_cast<int>(pages.size())) return nullptr;
  return pages[static_cast<size_t>(currentPageIndex)].get();
}

// Shows a page again without repeating what its first showing set off: the flag makes ShowPageFun
// stop before music, ad reports and the level-end notice.
void UIHandlerBase::ReturnToPage(int index) {
  returning_ = true;
  StartSequence(ShowPageFun(index, 0), "ShowPageFun");
}

void UIHandlerBase::ShowPage(int index, float delay) { StartSequence(ShowPageFun(index, delay), "ShowPageFun"); }

Sequence UIHandlerBase::ShowPageFun(int index, float _delay) {
  // The flag is taken into a local and cleared before the waits, so it counts for this change
  // alone and a page asked for meanwhile is not treated as a return.
  const bool returning = returning_;
  returning_ = false;
  // Set before the old page has gone: a second tap during the slide is then judged by the page
  // asked for.
  currentPageIndex = index;
  for (size_t i = 0; i < pages.size(); ++i) {
    GameObject* p = pages[i].get();
    if (!p || !p->activeSelf()) continue;
    UIBase* slide = p->GetComponent<UIBase>();
    // A page already sliding out goes on sliding (a second slide would move it twice).
    if (slide && slide->Leaving()) continue;
    // The page asked for stays when it is shown: hiding it would leave nothing on screen.
    if (static_cast<int>(i) == index) continue;
    // A page with a UIBase leaves by its own animation; one without is switched off on the spot.
    if (slide) slide->TweenOutAllElements();
    else p->SetActive(false);
    // If several pages are sent off in one pass, the one latest in the list is remembered.
    lastPageIndex = static_cast<int>(i);
  }
  // The delay falls between the old page starting to leave and the new one appearing.
  co_await Wait(_delay);
  if (index >= 0 && index < static_cast<int>(pages.size())) {
    // The page is held by Ref and looked up again on each test and after the wait, since frames
    // pass in between and a plain pointer could go stale.
    Ref<GameObject> page = pages[static_cast<size_t>(index)].get();
    // A page still sliding out is shown again once it has gone.
    co_await WaitUntil([page] {
      GameObject* p = page.get();
      UIBase* b = p ? p->GetComponent<UIBase>() : nullptr;
      return !p || !p->activeSelf() || !b || !b->Leaving();
    });
    if (GameObject* p = page.get()) p->SetActive(true);
  } else {
    // Every index the game asks for has a slot; anything else is a layout fault.
    LogError("page " + std::to_string(index) + " requested but the page list has " + std::to_string(pages.size()));
  }
  if (returning) co_return;

  // These are read after the waits, so level and best score are those at the moment the page
  // appears.
  SoundManager* sound = _soundManager.get();
  AdManager* ad = AdManager::instance;
  int level = LevelSelectionHandler::currentLevel;
  int best = Settings().GetInt(GameEnums::bestScore, 0);
  bool levelScene = InLevelScene();
  switch (index) {
    // The music plays in both kinds of scene, while the menu visit is reported outside a level
    // only.
    case 0:
      if (sound) sound->PlayBgOf(0, true, 0);
      if (!levelScene && ad) ad->RunActions(AdManager::PageType::Menu, level, 0);
      break;
    // In a level this is the fail page. Its ad call comes 0.8 seconds later, and is not scheduled
    // at all without an AdManager. Elsewhere the index just starts its music.
    case 1:
      if (levelScene) {
        PopUpArbiter::LevelEndPageShown();
        if (sound) sound->PlayBgOf(1, false, 0);
        if (ad) {
          ad->RunActions(AdManager::PageType::LFPage, level, best);
          Invoke("LFRunactionCall", 0.8, [this] { LFRunactionCall(); });
        }
      } else if (sound) {
        sound->PlayBgOf(1, true, 0);
      }
      break;
    // The win page holds its ad call back for 3.2 seconds, four times as long as the fail page.
    // Outside a level this index needs nothing more.
    case 2:
      if (levelScene) {
        PopUpArbiter::LevelEndPageShown();
        if (sound) sound->PlayBgOf(2, false, 0);
        if (ad) {
          ad->RunActions(AdManager::PageType::LCPage, level, best);
          Invoke("LCRunactionCall", 3.2, [this] { LCRunactionCall(); });
        }
      }
      break;
    case 3:
      if (levelScene) {
        if (ad) ad->RunActions(AdManager::PageType::Upgrade, level, 0);
        if (sound) sound->StopBgM();
      }
      break;
    // In a level this is the pause page, which changes no music and reports nothing here;
    // elsewhere it is the level selection.
    case 4:
      if (!levelScene) {
        if (sound) sound->PlayBgOf(1, false, 0);
        if (ad) ad->RunActions(AdManager::PageType::LvlSelection, level, best);
      }
      break;
    case 5:
      if (levelScene) {
        // The bonus level's end page: what waits for a level end may open now.
        PopUpArbiter::LevelEndPageShown();
        if (sound) sound->PlayBgOf(2, false, 0);
      } else if (ad) {
        ad->RunActions(AdManager::PageType::Upgrade, level, best);
      }
      break;
    default: break;
  }
}

// The page's own interstitial, and the action report that lets the configuration add its say.
void UIHandlerBase::LFRunactionCall() {
  if (AdManager* ad = AdManager::instance)
    ad->RunActions(AdManager::Actiontype::Lvl_Fail, LevelSelectionHandler::currentLevel, 0);
  if (auto* c = GoogleAdMobController_Single::instance) c->ShowInterstitialAd();
}

void UIHandlerBase::LCRunactionCall() {
  // A win sends the score as the last value, where a fail sends 0.
  if (AdManager* ad = AdManager::instance)
    ad->RunActions(AdManager::Actiontype::Lvl_Win, LevelSelectionHandler::currentLevel, LevelState::Score);
  if (auto* c = GoogleAdMobController_Single::instance) c->ShowInterstitialAd();
}

// Brings page 0 back if the level is running without it.
void UIHandlerBase::CheckIngameUiActive() {
  if (!LevelState::gameActive || pages.empty()) return;
  GameObject* p = pages[0].get();
  if (!p || p->activeSelf()) return;
  ShowPage(0);
  // Counts the repairs, not the looks: a pass that finds the page in place has already returned.
  // The third repair ends the repeating call.
  if (++timesChecked >= 3) CancelCheckIngameUIActive();
}

void UIHandlerBase::StartCheckIngameUiActive(float delay) {
  // The first look comes after the delay, then one each second. The name must match the one
  // CancelCheckIngameUIActive uses, or the call could not be stopped.
  InvokeRepeating("CheckIngameUiActive", delay, 1.0, [this] { CheckIngameUiActive(); });
}

void UIHandlerBase::CancelCheckIngameUIActive() { CancelInvoke("CheckIngameUiActive"); }

void UIHandlerBase::ShowStar(int i) {
  // An index outside the list is ignored, so a caller may count past the stars on the page.
  if (i < 0 || i >= static_cast<int>(stars.size())) return;
  GameObject* s = stars[static_cast<size_t>(i)].get();
  if (!s) return;
  s->SetActive(true);
  if (auto* ps = s->GetComponentInChildren<ParticleSystem>()) ps->Play();
  // Played backwards, the punch ends at the star's own scale.
  PlayTween(PunchScale(s, {3, 3, 3}, 0.5f, 1, 2.0f).SetReverse());
  // The star is shown either way; its sound needs a sound manager and no mute.
  if (SoundManager::obj && !SoundManager::ismutesound)
    if (auto* a = s->GetComponentInChildren<AudioSource>()) a->Play();
}

// Clears the display and the count together, so the next star starts from zero.
void UIHandlerBase::HideStars() {
  for (auto& s : stars)
    if (GameObject* g = s.get()) g->SetActive(false);
  for (auto& r : starAnimators) {
    Animator* a = r.get();
    if (!a) continue;
    // Image and animator are both switched off; with the animator alone stopped, the picture would
    // stay on screen.
    if (Image* img = a->GetComponent<Image>()) img->SetEnabled(false);
    a->SetEnabled(false);
    if (auto* ps = a->gameObject()->GetComponentInChildren<ParticleSystem>(true)) ps->Stop();
  }
  starsCollected = 0;
}

void UIHandlerBase::FadeInGame() {
  if (Animator* a = fadeAnimator.get()) {
    // An animator that is still off gets no trigger and is merely switched on below; one already
    // running is told to play "in".
    if (a->enabled()) a->SetTrigger("in");
    a->SetEnabled(true);
  }
  if (showBossIntro) {
    // The flag is used up here, so a later fade-in does not show the intro again unless the flag
    // is set anew. The intro closes after 2 seconds.
    showBossIntro = false;
    if (GameObject* b = bossIntro.get()) b->SetActive(true);
    Invoke("HideBossIntro", 2.0, [this] { HideBossIntro(); });
  }
}

void UIHandlerBase::FadeOutGame() {
  if (Animator* a = fadeAnimator.get()) {
    // Unlike the fade-in, the animator is switched on first and then gets its trigger whatever its
    // state was.
    a->SetEnabled(true);
    a->SetTrigger("out");
  }
}

void UIHandlerBase::ShowFishBtn(bool _action) {
  if (GameObject* b = FishBtn.get()) b->SetActive(_action);
}

void UIHandlerBase::HideBossIntro() {
  if (GameObject* b = bossIntro.get()) b->SetActive(false);
}

// Exactly one of the two buttons is shown, the one that fits the mute flag.
void UIHandlerBase::CheckSoundBtn() {
  if (GameObject* on = sounOn.get()) on->SetActive(!SoundManager::ismutesound);
  if (GameObject* off = soundOff.get()) off->SetActive(SoundManager::ismutesound);
}

void UIHandlerBase::SoundOn() {
  if (SoundManager* s = SoundManager::obj) {
    s->EnableSounds();
    s->EnableMusic();
  }
  // The buttons are redrawn even without a sound manager, so they keep to the flag and not to the
  // tap.
  CheckSoundBtn();
}

void UIHandlerBase::SoundOff() {
  if (SoundManager* s = SoundManager::obj) {
    s->DisableMusic();
    s->DisableSounds();
  }
  CheckSoundBtn();
}

void UIHandlerBase::ShowMenu() {
  if (InLevelScene()) {
    // Page 0 here is play: it comes back unpaused, as RESUME brings it. A finished level has
    // nothing to go back to, and a second tap on the way there changes nothing.
    if (LevelState::verdict != LevelState::Verdict::None) return;
    // A running level already on page 0 is left alone. Otherwise the pause flag is cleared before
    // the page change starts.
    if (!LevelState::isPause && currentPageIndex == 0) return;
    LevelState::isPause = false;
  }
  StartSequence(ShowPageFun(0, 0.5f), "ShowPageFun");
  // Set after the early returns, so a tap that is turned down leaves a stopped clock stopped.
  Time().timeScale = 1;
}

std::string UIHandlerBase::StoreLink(const std::string& appId) {
  static const char* hex = "0123456789ABCDEF";
  std::string q;
  // Read as unsigned, a byte above 127 gives table indexes from 0 to 15; a negative char would
  // index outside the table.
  for (unsigned char c : appId) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '-';
    if (plain) {
      q.push_back(static_cast<char>(c));
    } else {
      // Other bytes become a percent sign and two hex digits, high half first: a space is 32, so
      // 32 >> 4 = 2 and 32 & 15 = 0 give "%20".
      q.push_back('%');
      q.push_back(hex[c >> 4]);
      q.push_back(hex[c & 15]);
    }
  }
  return "https://play.google.com/store/apps/details?id=" + q;
}

void UIHandlerBase::OpenLink(std::string _appId) { OS::Get().OpenURL(StoreLink(_appId)); }

void UIHandlerBase::FLikeClick() {
  if (AdManager* ad = AdManager::instance) ad->FacebookShare(0);
}

void UIHandlerBase::ShowScoreIngame(std::string str) {
  if (textfields.empty()) return;
  // The first text field is the score shown during play.
  if (Text* t = textfields[0].get()) t->text = str;
}

void UIHandlerBase::PauseGame() {
  if (AdManager* ad = AdManager::instance)
    ad->RunActions(AdManager::Actiontype::Pause_Click, LevelSelectionHandler::currentLevel, 0);
  // ResumeGame and ShowMenu use this flag with the page index to tell a paused level from a
  // running one, so it is set before the page change.
  LevelState::isPause = true;
  ShowPage(4);
}

void UIHandlerBase::ResumeGame() {
  // A second tap while the pause page slides out must not hide the page it is going back to.
  if (!LevelState::isPause && currentPageIndex == 0) return;
  // Cleared at the tap, before the pause page has gone; with the page index already 0 as well, a
  // second tap is turned away above.
  LevelState::isPause = false;
  ShowPage(0);
}

// Only the page with the control shows: a pop-up over it has the player's attention.
bool UIHandlerBase::OnlyPageShowing(int index) const {
  if (currentPageIndex != index || index < 0 || index >= static_cast<int>(pages.size())) return false;
  if (PopUpArbiter::Busy()) return false;
  const GameObject* page = pages[static_cast<size_t>(index)].get();
  if (!page || !page->activeInHierarchy()) return false;
  // One other UIBase found is enough for a no, including a page that is still sliding out, so the
  // answer can stay false for a moment after a page change.
  for (UIBase* b : engine().FindObjectsOfType<UIBase>())
    if (b->gameObject() != page) return false;
  return true;
}

void UIHandlerBase::WatchReplay() {
  const pf::InputRecord& rec = pf::LevelRecord();
  // The replay needs a level scene, a running clock, a record that can be rewound, and a win frame
  // that is not negative.
  if (!InLevelScene() || Time().timeScale == 0 || !rec.Rewindable() || rec.WinFrame() < 0) return;
  // Page 2 is the win page, and the verdict must agree with it.
  if (LevelState::verdict == LevelState::Verdict::Won && OnlyPageShowing(2)) pf::LevelRecord().RequestWatch();
}

bool UIHandlerBase::CanRewind() const {
  if (!InLevelScene() || Time().timeScale == 0) return false;  // paused, or the exit panel is up
  const pf::InputRecord& rec = pf::LevelRecord();
  // With no action recorded there is nothing to take back.
  if (!rec.Rewindable() || rec.actions().empty()) return false;
  using V = LevelState::Verdict;
  // A rewind may start from two places: during unpaused play on page 0 with no verdict yet, or
  // from the fail page after a loss. A won level allows none.
  const bool playing = currentPageIndex == 0 && LevelState::gameActive && !LevelState::isPause &&
                       LevelState::verdict == V::None;
  const bool failPage = currentPageIndex == 1 && LevelState::verdict == V::Lost;
  return (playing || failPage) && OnlyPageShowing(currentPageIndex);
}

// Narrower than CanRewind in that the fail page gives no hint, but wider in that it asks nothing
// of the record: a hint is allowed before the first action.
bool UIHandlerBase::CanHint() const {
  if (!InLevelScene() || Time().timeScale == 0) return false;
  return currentPageIndex == 0 && LevelState::gameActive && !LevelState::isPause &&
         LevelState::verdict == LevelState::Verdict::None && OnlyPageShowing(0);
}

void UIHandlerBase::RewindLevel() {
  // The check is made again at the tap, so a button still showing after the state has changed does
  // nothing.
  if (CanRewind()) pf::LevelRecord().RequestRewind();
}
