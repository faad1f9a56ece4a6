#include "puzzle/PinPuller.h"

#include "puzzle/LevelFlow.h"

using namespace pf;

PF_REGISTER_COMPONENT(PinPuller) { PinPuller::Register(t); }

void PinPuller::Start() { PinRules::SetUp(*this); }

void PinPuller::Update() {
  // Nothing at all while play is stopped: a sliding pin halts where it is.
  if (!LevelState::gameActive) {
    if (!sawPlay_) PinRules::KeepEarlyTap(gameObject());
    return;
  }
  sawPlay_ = true;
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
  // False sends the pin to its target point, true back to its start.
  _switch = !toOrigin;
}

void PinPuller::PinMover() { PinRules::Mover(*this); }
void PinPuller::PindDragger() { PinRules::Dragger(*this, true); }
