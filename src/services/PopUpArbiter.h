#pragma once
// One overlay at a time. Every page opener (the director's pop-ups, the meters, the chest page,
// rate, share, the reward pages, interstitials, app-open and menu adverts) asks here first. What
// cannot open now waits in priority order and opens when the current one has closed, or at the
// next level end once a level end has had its share; a first-time player's first level and
// first minutes of play are kept clear. Nothing is dropped without a log line.
//
// The priorities and budgets are the table at the top of PopUpArbiter.cpp: the one place a
// designer changes them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PopUpArbiter {
 public:
  enum class Kind {
    DailyReward = 0,
    OfflineEarnings,
    WelcomeGift,
    NewFish,
    Chest,
    GiftBox,
    WatchToUnlock,
    WatchVideoUpgrade,
    CoinsAdded,
    Rate,
    Share,
    MenuAdvert,
    Interstitial,
    AppOpen,
    Count
  };
  // Opens the overlay; false when it could not (no page in this scene, no advert loaded).
  using Opener = std::function<bool()>;
  // Whether the overlay is still on screen; polled every frame to know when it has closed.
  using IsOpen = std::function<bool()>;

  struct Rule {
    const char* name;
    int priority;       // lower opens first
    bool advert;        // adverts never queue: one that cannot show now is skipped (logged)
    bool levelEndOnly;  // queued ones wait for a level end (pages that belong to it)
  };
  static const Rule& RuleOf(Kind k);
  // How many queued pop-ups one level end may show, one after another.
  static int LevelEndBudget();
  // Seconds of play before a first-time player sees a full-screen advert.
  static double AdvertFreePlaySeconds();

  // Opens now when nothing else is open and the rules allow it, else queues (or, for an
  // advert, skips). Returns true when it opened now. A request of a kind already waiting
  // replaces the waiting one; one of the kind on screen is refused (it is already there).
  static bool Request(Kind k, Opener open, IsOpen isOpen);
  // An overlay that opened by a player's own tap (not through Request) still counts as open.
  static void Track(Kind k, IsOpen isOpen);
  static bool Busy();
  static bool IsShowing(Kind k);
  static bool IsWaiting(Kind k);
  static std::string Current();  // name of the overlay on screen, "" when none

  // Once a frame (the director and the level controller both call; the second call in a
  // frame does nothing): notices closes, opens the next one waiting, counts play time.
  static void Tick();
  // A level started / had its verdict / showed its end page. From the verdict to the page
  // nothing opens; the page then opens what waits for a level end, up to the budget.
  static void LevelStarted();
  static void LevelEnded();
  static void LevelEndPageShown();

  // The app's very first start on this device: the player is new until the quiet start ends.
  static void FirstStart();
  static bool NewPlayer();
  // Play time, kept across runs: seconds the level clock ran (fed by the level clock).
  static void AddPlayTime(double seconds);
  static double PlaySeconds();
  // True for a first-time player until the first level has ended: nothing may cover it.
  static bool FirstLevelShield();
  static bool AdvertsAllowed();

  static void ResetRunState();

 private:
  struct Entry {
    Kind kind;
    Opener open;
    IsOpen isOpen;
    uint64_t order;
  };
  static bool MayOpenNow(Kind k, bool waited);
  static bool OpenEntry(Entry e);
  static void OpenNextWaiting();
};
