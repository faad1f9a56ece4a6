#pragma once
// `pinfish save ...`: the whole save to a file and back, to move it to another device.
//   save export FILE    every key, typed, as a readable JSON document with a version
//   save import FILE    checks the whole file first; then replaces the save in one transaction,
//                       keeping the old one as a backup file (save-backup-*.json) beside it
// A damaged or foreign file is refused with one line and the save is left as it was.
// Exit codes: 0 done, 1 refused or failed, 2 usage error.
#include <ostream>
#include <string>
#include <vector>

// `args` are the words after "save".
int RunSaveTool(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                std::ostream& err);

// Writes `text` to `path` through a temporary file renamed over it, so a reader never sees half
// a file. False with `err` on failure (nothing left behind).
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& err);
