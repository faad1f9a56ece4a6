#include "ui/LevelSelectionHandler.h"

#include "game/GameEnums.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

int LevelSelectionHandler::currentLevel = 1;
int LevelSelectionHandler::unlockedLevels = 0;
LevelSelectionHandler* LevelSelectionHandler::Instance = nullptr;
static RunStatic r1(LevelSelectionHandler::Instance);

PF_REGISTER_COMPONENT(LevelSelectionHandler) {
  t.Field("lvlButtons", &LevelSelectionHandler::lvlButtons);
  t.Field("levelSlider", &LevelSelectionHandler::levelSlider);
  t.Field("adLinks", &LevelSelectionHandler::adLinks);
  t.Op("RefreshVisualButtons", &LevelSelectionHandler::RefreshVisualButtons);
  t.Op("SetSlider", &LevelSelectionHandler::SetSlider);
  t.Op("AdClick", &LevelSelectionHandler::AdClick);
}
static RunStatic s1("LevelSelectionHandler.currentLevel", LevelSelectionHandler::currentLevel);
static RunStatic s2("LevelSelectionHandler.unlockedLevels", LevelSelectionHandler::unlockedLevels);

void LevelSelectionHandler::Awake() { Instance = this; }
void LevelSelectionHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelSelectionHandler::Start() {
  unlockedLevels = Settings().GetInt(GameEnums::levelsCompleted, 1);
  for (size_t i = 0; i < lvlButtons.size(); ++i) {
    Button* b = lvlButtons[i].get();
    if (!b) continue;
    if (GameObject* label = b->transform().Find("names/lName"))
      if (Text* t = label->GetComponent<Text>()) t->text = "Level " + std::to_string(i + 1);
  }
  RefreshVisualButtons();
  InvokeOp("SetSlider", 1.0);
}

void LevelSelectionHandler::RefreshVisualButtons() {
  auto set = [](Button* b, bool open) {
    b->SetInteractable(open);
    if (GameObject* lock = b->transform().Find("lock")) lock->SetActive(!open);
    if (GameObject* sel = b->transform().Find("select")) sel->SetActive(open);
  };
  for (auto& rb : lvlButtons)
    if (Button* b = rb.get()) set(b, true);
  for (size_t i = unlockedLevels < 0 ? 0 : static_cast<size_t>(unlockedLevels); i < lvlButtons.size(); ++i)
    if (Button* b = lvlButtons[i].get()) set(b, false);
}

void LevelSelectionHandler::SetSlider() {
  RectTransform* r = levelSlider.get();
  if (!r) return;
  Vec2 p = r->anchoredPosition();
  r->SetAnchoredPosition({3244.0f - 384.0f * static_cast<float>(unlockedLevels), p.y});
}

void LevelSelectionHandler::AdClick(int _index) {
  if (_index < 0 || _index >= static_cast<int>(adLinks.size())) {
    LogError("AdClick: no link " + std::to_string(_index));
    return;
  }
  OS::Get().OpenURL(adLinks[static_cast<size_t>(_index)]);
}
