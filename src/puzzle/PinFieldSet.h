#pragma once
// The designer and run-time fields both pin classes hold (PinPuller and its twin
// PinPullerBase), in one place, and their registration under the names the scenes use.
// `Self` is the pin class itself: a pin links to and freezes pins of its own kind.
#include "platform/core/engine.h"

enum class pinType { puller = 0, dragger = 1 };

template <class Self>
class PinFieldSet : public pf::Component {
 public:
  // Designer fields
  pinType _pinType = pinType::puller;
  pf::Ref<pf::GameObject> targetPoint;
  pf::Ref<pf::GameObject> carrier;
  pf::Ref<pf::GameObject> carrierTargetPoint;
  pf::Ref<Self> linkPin;
  pf::Ref<Self> pinToFreez;
  bool freezPinToOrigin = false;
  bool isPinFreezed = false;
  pf::Ref<pf::GameObject> dragOrig;
  pf::Ref<pf::GameObject> dragEnd;
  bool isCrossMove = false;
  bool _switch = false;
  bool pinTriggered = false;

  // Run time
  pf::Vec3 originPos;
  pf::Vec3 carrierOrgPos;
  pf::Vec3 moveDirection;
  bool dragStarted = false;
  pf::Vec3 initPos;  // pointer pixels
  pf::Vec3 defaultPos;
  float draggedDistance = 0;
  float speed = 0.03f;  // world units per pointer pixel

  // The designer fields and the pin operations, for PF_REGISTER_COMPONENT of either pin.
  static void Register(pf::TypeBuilder<Self>& t) {
    t.Field("_pinType", &Self::_pinType);
    t.Field("targetPoint", &Self::targetPoint);
    t.Field("carrier", &Self::carrier);
    t.Field("carrierTargetPoint", &Self::carrierTargetPoint);
    t.Field("linkPin", &Self::linkPin);
    t.Field("pinToFreez", &Self::pinToFreez);
    t.Field("freezPinToOrigin", &Self::freezPinToOrigin);
    t.Field("isPinFreezed", &Self::isPinFreezed);
    t.Field("dragOrig", &Self::dragOrig);
    t.Field("dragEnd", &Self::dragEnd);
    t.Field("isCrossMove", &Self::isCrossMove);
    t.Field("_switch", &Self::_switch);
    t.Op("PinPulled", &Self::PinPulled);
    t.Op("PinFreezTo", &Self::PinFreezTo);
    t.Op("PinMover", &Self::PinMover);
    t.Op("PindDragger", &Self::PindDragger);
  }
};
