#pragma once
// The chest page's own marker component. It has no behaviour: the chest handler beside it does
// the page's work (opening, prizes, keys).
#include "platform/core/engine.h"

class ChestSelection : public pf::Component {};
