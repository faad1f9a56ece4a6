#pragma once
// `pinfish settings ...`: look at and mend a player's saved settings without starting the game.
//   settings list                          one line per key: KEY<TAB>kind<TAB>value
//   settings get KEY                       the value alone (exit 1 when missing)
//   settings set KEY int|float|string VALUE
//   settings delete KEY                    (exit 1 when missing)
// Exit codes: 0 done, 1 missing key or store failure, 2 usage error or bad value.
#include <ostream>
#include <string>
#include <vector>

// `args` are the words after "settings".
int RunSettingsTool(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err);
