#pragma once
// `pinfish notifications list`: the reminders the game has scheduled, one per line.
#include <ostream>
#include <string>
#include <vector>

int RunNotificationsTool(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                         std::ostream& err);
