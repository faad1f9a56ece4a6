/*
 * Registers a component type that has no fields or operations.
 */
#include "economy/ChestSelection.h"

PF_REGISTER_COMPONENT(ChestSelection) {}
