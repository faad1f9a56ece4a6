#include "puzzle/PinPuller.h"

#include "puzzle/LevelFlow.h"

using namespace pf;

PF_REGISTER_COMPONENT(PinPuller) {
  t.Field("_pinType", &PinPuller::_pinType);
  t.Field("targetPoint", &PinPuller::targetPoint);
  t.Field("carrier", &PinPuller::carrier);
  t.Field("carrierTargetPoint", &PinPuller::carrierTargetPoint);
  t.Field("linkPin", &PinPuller::linkPin);
  t.Field("pinToFreez", &PinPuller::pinToFreez);
  t.Field("freezPinToOrigin", &PinPuller::freezPinToOrigin);
  t.Field("isPinFreezed", &PinPuller::isPinFreezed);
  t.Field("dragOrig", &PinPuller::dragOrig);
  t.Field("dragEnd", &PinPuller::dragEnd);
  t.Field("isCrossMove", &PinPuller::isCrossMove);
  t.Field("_switch", &PinPuller::_switch);
  t.Op("PinPulled", &PinPuller::PinPulled);
  t.Op("PinFreezTo", &PinPuller::PinFreezTo);
  t.Op("PinMover", &PinPuller::PinMover);
  t.Op("PindDragger", &PinPuller::PindDragger);
}

void PinPuller::Start() { PinRules::SetUp(*this); }

void PinPuller::Update() {
  // Nothing at all while play is stopped: a sliding pin halts where it is.
  if (!LevelState::gameActive) return;
  PinRules::Taps(*this);
  if (pinTriggered && _pinType == pinType::puller) PinMover();
  else if (_pinType == pinType::dragger) PindDragger();
}

// Links are not followed further: the linked pin's own links stay untouched.
void PinPuller::PinPulled() {
  pinTriggered = true;
  _switch = !_switch;
  PinRules::FinishHint();
  PinRules::PlayPinSound();
}

void PinPuller::PinFreezTo(bool toOrigin) {
  pinTriggered = true;
  isPinFreezed = true;
  _switch = !toOrigin;
}

void PinPuller::PinMover() { PinRules::Mover(*this); }
void PinPuller::PindDragger() { PinRules::Dragger(*this, true); }
