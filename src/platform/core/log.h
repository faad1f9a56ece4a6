#pragma once
// Two-level diagnostic log: to stderr and, once a data directory is known, to a log file.
// Control characters are escaped and long lines cut, so no text can forge or flood lines.
#include <string>
#include <string_view>

namespace pf {

enum class LogLevel { Info, Error };

void LogInfo(std::string_view text);
void LogError(std::string_view text);
// Text from outside (a server, a file, a script) for a log line: quoted, escaped, and cut to
// 200 bytes with its length said.
std::string Quoted(std::string_view outside);
// Opens (appends to) a log file beside the saves; safe to call again with another path. An
// empty path closes the file.
void SetLogFile(const std::string& path);
// Tests and quiet hosts turn the stderr copy off; the file copy stays.
void SetLogToStderr(bool on);
// Every line logged since start (bounded), so tests can check a report was made.
const std::string& LogHistory();
void ClearLogHistory();

}  // namespace pf
