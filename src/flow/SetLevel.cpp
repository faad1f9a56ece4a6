/*
 * Parses the typed text, stores the number through LevelState and loads the main scene; text that
 * does not parse is logged and changes nothing.
 */
#include "flow/SetLevel.h"

#include <charconv>

#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"

using namespace pf;

PF_REGISTER_COMPONENT(SetLevel) { t.Op("StartWithLevel", &SetLevel::StartWithLevel); }

bool SetLevel::ParseLevel(const std::string& text, int& out) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  // std::from_chars accepts a minus but no plus, so "+12" needs its sign skipped; a lone "+" is
  // refused below.
  if (*first == '+') ++first;
  if (first == last) return false;
  auto [ptr, ec] = std::from_chars(first, last, out);
  // Parsing "12a" stops at the a, so ptr falls short of last and the text is refused; a number too
  // large for int sets ec.
  return ec == std::errc() && ptr == last;
}

void SetLevel::StartWithLevel(InputField* inField) {
  std::string text = inField ? inField->text : std::string();
  int level = 0;
  if (!ParseLevel(text, level)) {
    LogError("StartWithLevel: \"" + text + "\" is not a decimal integer");
    return;
  }
  LevelState::StoreLevel(level);
  engine().LoadScene("MainGame_New");
}
