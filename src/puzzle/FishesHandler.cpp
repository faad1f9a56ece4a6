/*
 * Shows one fish out of the collection and hides the rest. In a level, SetupFish shows the
 * selected fish and hands it to the LevelFlow controller, where other pieces such as GasPoison
 * look it up. On the unlock page the index comes from the saved settings instead, and the fish is
 * put in its happy animation.
 */
#include "puzzle/FishesHandler.h"

#include "game/GameEnums.h"
#include "puzzle/LevelFlow.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "puzzle/Fish.h"

using namespace pf;

int FishesHandler::selectedFish = 0;

PF_REGISTER_COMPONENT(FishesHandler) {
  t.Field("fishes", &FishesHandler::fishes);
  t.Field("waterTrigger", &FishesHandler::waterTrigger);
  t.Field("isInagame", &FishesHandler::isInagame);
  t.Field("fishUnlockPage", &FishesHandler::fishUnlockPage);
  t.Field("isFishDynamic", &FishesHandler::isFishDynamic);
  t.Op("SetupFish", &FishesHandler::SetupFish);
}
static RunStatic s1("FishesHandler.selectedFish", FishesHandler::selectedFish);

namespace {
// Brings an index into range: with 5 fish, -2 gives 0 and 7 gives 4. An empty collection gives -1,
// which callers must check before indexing.
int ClampIndex(int i, size_t n) {
  if (n == 0) return -1;
  return i < 0 ? 0 : (i >= static_cast<int>(n) ? static_cast<int>(n) - 1 : i);
}
}  // namespace

void FishesHandler::OnEnable() {
  // If both flags are on, the unlock page runs second and its fish replaces the one shown here.
  if (isInagame) SetupFish();
  if (fishUnlockPage) {
    int a = ClampIndex(Settings().GetInt(GameEnums::fishesAvailable, 0), fishes.size());
    if (a < 0) return;
    for (auto& f : fishes)
      if (GameObject* g = f.get()) g->SetActive(false);
    if (GameObject* g = fishes[static_cast<size_t>(a)].get()) {
      g->SetActive(true);
      if (Animator* an = g->GetComponentInChildren<Animator>(true)) {
        an->SetBool("Happy", true);
        an->SetBool("Sad", false);
      }
    }
  }
}

void FishesHandler::SetupFish() {
  int i = ClampIndex(selectedFish, fishes.size());
  if (i < 0) return;
  // A bad selection is logged but not fatal, and selectedFish itself keeps its value.
  if (i != selectedFish) LogError("selected fish " + std::to_string(selectedFish) + " is not in the collection; showing fish " + std::to_string(i));
  for (auto& f : fishes)
    if (GameObject* g = f.get()) g->SetActive(false);
  GameObject* shown = fishes[static_cast<size_t>(i)].get();
  if (!shown) return;
  shown->SetActive(true);
  if (LevelFlow* gm = LevelFlow::Current())
    if (Fish* fish = shown->GetComponent<Fish>()) gm->SetCurrentFish(fish);
  if (isFishDynamic) {
    // Adds the rotation lock to the constraints already set instead of replacing them.
    if (Rigidbody2D* rb = shown->GetComponent<Rigidbody2D>()) rb->SetConstraints(rb->constraints | FreezeRotation);
    // The goal travels with a fish that moves under physics.
    if (GameObject* goal = waterTrigger.get()) goal->transform().SetParent(shown, true);
  }
}
