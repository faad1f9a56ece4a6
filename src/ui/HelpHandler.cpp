#include "ui/HelpHandler.h"

#include <iterator>
#include <string>

#include "game/ArrayPrefs.h"
#include "puzzle/PinPullerBase.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/core/run_state.h"

using namespace pf;

HelpHandler* HelpHandler::Instance = nullptr;
static RunStatic r1(HelpHandler::Instance);

PF_REGISTER_COMPONENT(HelpHandler) {
  t.Field("helps", &HelpHandler::helps);
  t.Op("ShowHelps", &HelpHandler::ShowHelps);
  t.Op("FinishHelp", &HelpHandler::FinishHelp);
}

namespace {

// Level of each hint, by hint index. A new hint goes at the end, whatever its level: a flag's key
// follows the index, and players who finished a hint keep it finished.
constexpr int kHintLevels[] = {1, 2, 3, 5, 11, 21, 9, 30};

int HintForLevel(int level) {
  for (int i = 0; i < static_cast<int>(std::size(kHintLevels)); ++i)
    if (kHintLevels[i] == level) return i;
  return -1;
}

// Hint i is remembered under "help" followed by i + 1.
std::string FlagKey(int hintIndex) { return "help" + std::to_string(hintIndex + 1); }

}  // namespace

void HelpHandler::Awake() {
  Instance = this;
  PinPullerBase::OnPlayerMovedPin = [] {
    if (Instance) Instance->FinishHelp();
  };
}

void HelpHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void HelpHandler::ShowHelps() {
  for (auto& h : helps)
    if (GameObject* o = h.get()) o->SetActive(false);
  int i = HintForLevel(LevelSelectionHandler::currentLevel);
  if (i < 0 || i >= static_cast<int>(helps.size())) return;
  // Only a stored 1 counts as seen: a hint left unfinished comes back next time.
  if (ArrayPrefs::GetBool(FlagKey(i))) return;
  if (GameObject* o = helps[static_cast<size_t>(i)].get()) o->SetActive(true);
}

void HelpHandler::FinishHelp() {
  for (size_t i = 0; i < helps.size(); ++i) {
    GameObject* o = helps[i].get();
    if (!o || !o->activeSelf()) continue;
    ArrayPrefs::SetBool(FlagKey(static_cast<int>(i)), true);
    o->SetActive(false);
  }
}
