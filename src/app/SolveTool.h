#pragma once
// `pinfish solve --level N [--jobs J] [--report FILE]`: plays a level over every order of its
// moves and a grid of waits, prints what won and what lost, and writes the JSON report.
// Exit codes: 0 done, 1 the level could not be played or the report not written, 2 usage.
#include <ostream>
#include <string>
#include <vector>

// `args` are the words after "solve".
int RunSolveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
