#pragma once
// The player's reduced-motion setting, kept in the settings store under "reducedMotion"
// (int: 1 on, 0 or absent off). With it on, decorations stand still and screen effects are
// calmed (see the decorations, LoopScaleTweenAnim, PunchScale and the scene renderer); pins,
// drops, timings and verdicts are untouched.
namespace pf { class GameObject; }

class ReducedMotion {
 public:
  static constexpr const char* kKey = "reducedMotion";
  static bool On();
  static void Set(bool on);
  // Whether the decoration on `o` is to stand still now: the setting is on and nothing on it
  // collides, as a moving body would be part of the puzzle, not of its decoration.
  static bool Calms(pf::GameObject* o);
  // Lets the engine layer (renderer, animators, punches) follow the stored setting.
  static void Install();
};
