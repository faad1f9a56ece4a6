/*
 * Makes the empty ShowMoreGames action available by name.
 */
#include "shell/CommonUIActions.h"

PF_REGISTER_COMPONENT(CommonUIActions) { t.Op("ShowMoreGames", &CommonUIActions::ShowMoreGames); }
