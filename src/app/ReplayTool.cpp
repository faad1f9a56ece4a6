/*
 * Looks up the text kept under the level's best-solve key, checks it, and copies it unchanged to
 * the given file; the write comes after every check, so a refused solve leaves an existing file
 * alone.
 */
#include "app/ReplayTool.h"

#include <filesystem>
#include <memory>

#include "app/GameHost.h"
#include "app/SaveTool.h"
#include "platform/core/number_text.h"
#include "platform/input/input.h"
#include "platform/store/settings.h"

int RunReplayTool(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                  std::ostream& err) {
  int32_t level = 0;
  if (args.size() != 4 || args[0] != "export" || args[1] != "--level" || !pf::ParseInt32(args[2], level) ||
      level < 1 || args[3].empty()) {
    err << "usage: pinfish replay export --level N FILE [--data-dir DIR]\n";
    return 2;
  }
  const std::string& file = args[3];
  const std::filesystem::path db = std::filesystem::path(dataDir) / pf::SettingsStore::kFileName;
  std::error_code ec;
  std::unique_ptr<pf::SettingsStore> store;
  // Without a save file the store stays null and the text empty, so a missing save ends in the
  // same message and exit code 1 as a level with no solve.
  if (std::filesystem::exists(db, ec)) store = pf::SettingsStore::OpenFile(db.string());
  std::string text = store ? store->GetString(GameHost::BestSolveKey(level)) : "";
  if (text.empty()) {
    err << "replay export: no solve of level " << level << " is kept in the save\n";
    return 1;
  }
  // What the host would refuse is not handed out as a test.
  pf::InputScript script;
  std::string why;
  int pulls = 0;
  double seconds = 0;
  // Text that parses can still belong elsewhere: a header naming level 5 is refused when level 7
  // was asked for. ReadSolveHeader also fills the pulls and seconds reported at the end.
  if (!script.Parse(text, why) || script.header().level != level || !GameHost::ReadSolveHeader(text, pulls, seconds)) {
    err << "replay export: the solve of level " << level << " kept in the save is damaged; nothing written\n";
    return 1;
  }
  if (!WriteFileAtomically(file, text, why)) {
    err << "replay export: " << why << "\n";
    return 1;
  }
  out << "level " << level << ": " << pulls << " pulls, " << seconds << " s, written to " << file << "\n";
  return 0;
}
