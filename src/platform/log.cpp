/*
 * Passes each message through one shared function to up to three places: a history string in
 * memory, stderr and an optional file.
 */
#include "platform/log.h"

#include <cstdio>

namespace pf {
namespace {
FILE* g_file = nullptr;
bool g_stderr = true;
std::string g_history;
constexpr size_t kHistoryLimit = 1 << 20;

void Write(const char* level, std::string_view text) {
  // Tested before the append, so the last message kept may run past the limit; later ones skip the
  // history but still reach stderr and the file.
  if (g_history.size() < kHistoryLimit) {
    g_history.append(level).append(": ").append(text).push_back('\n');
  }
  if (g_stderr) std::fprintf(stderr, "[%s] %.*s\n", level, static_cast<int>(text.size()), text.data());
  if (g_file) {
    std::fprintf(g_file, "[%s] %.*s\n", level, static_cast<int>(text.size()), text.data());
    std::fflush(g_file);
  }
}
}  // namespace

void LogInfo(std::string_view text) { Write("info", text); }
void LogError(std::string_view text) { Write("error", text); }

void SetLogFile(const std::string& path) {
  if (g_file) std::fclose(g_file);
  g_file = std::fopen(path.c_str(), "a");
}
void SetLogToStderr(bool on) { g_stderr = on; }
const std::string& LogHistory() { return g_history; }
void ClearLogHistory() { g_history.clear(); }

}  // namespace pf
