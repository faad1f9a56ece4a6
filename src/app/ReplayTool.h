#pragma once
// `pinfish replay export --level N FILE`: the best solve of level N kept in the save, as a
// script the headless host plays (`--script FILE`) to the same verdict and physics hash: a
// player's solve, or a bug report, becomes a test.
// Exit codes: 0 done, 1 no replay kept (or a damaged one), 2 usage error.
#include <ostream>
#include <string>
#include <vector>

// `args` are the words after "replay".
int RunReplayTool(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                  std::ostream& err);
