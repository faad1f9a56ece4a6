#include "platform/core/log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace pf {
namespace {
FILE* g_file = nullptr;
bool g_stderr = true;
std::string g_history;
constexpr size_t kHistoryLimit = 1 << 20;
// The settings store's background writer logs too.
std::mutex g_mutex;

void Write(const char* level, std::string_view text) {
  std::lock_guard lock(g_mutex);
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
  {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    if (path.empty()) return;
    // The first run opens the log before anything else made the data directory.
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    g_file = std::fopen(path.c_str(), "a");
  }
  if (!g_file) LogError("log: cannot write " + path);
}
void SetLogToStderr(bool on) { g_stderr = on; }
const std::string& LogHistory() { return g_history; }
void ClearLogHistory() {
  std::lock_guard lock(g_mutex);
  g_history.clear();
}

}  // namespace pf
