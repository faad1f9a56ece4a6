#include "platform/core/log.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/safe_file.h"

namespace pf {
namespace {
FILE* g_file = nullptr;
bool g_stderr = true;
std::string g_history;
constexpr size_t kHistoryLimit = 1 << 20;
// A line longer than this is cut, with its length said: a huge value cannot flood the log.
constexpr size_t kLineLimit = 2000;
constexpr size_t kQuoteLimit = 200;
// The settings store's background writer logs too.
std::mutex g_mutex;

// Control characters written as escapes, so text from outside can never start a line of its own.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out.push_back(c);
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\x";
        out.push_back(hex[u >> 4]);
        out.push_back(hex[u & 15]);
    }
  }
}

std::string LineOf(std::string_view text) {
  std::string line;
  AppendEscaped(line, text.substr(0, kLineLimit));
  if (text.size() > kLineLimit) line += "... (" + std::to_string(text.size()) + " bytes in all)";
  return line;
}

void Write(const char* level, std::string_view text) {
  const std::string line = LineOf(text);
  std::lock_guard lock(g_mutex);
  if (g_history.size() < kHistoryLimit) {
    g_history.append(level).append(": ").append(line).push_back('\n');
  }
  if (g_stderr) std::fprintf(stderr, "[%s] %s\n", level, line.c_str());
  if (g_file) {
    std::fprintf(g_file, "[%s] %s\n", level, line.c_str());
    std::fflush(g_file);
  }
}
}  // namespace

void LogInfo(std::string_view text) { Write("info", text); }
void LogError(std::string_view text) { Write("error", text); }

std::string Quoted(std::string_view outside) {
  std::string out = "\"";
  AppendEscaped(out, outside.substr(0, kQuoteLimit));
  out += "\"";
  if (outside.size() > kQuoteLimit) out += " (first " + std::to_string(kQuoteLimit) + " of " + std::to_string(outside.size()) + " bytes)";
  return out;
}

void SetLogFile(const std::string& path) {
  {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
  }
  if (path.empty()) return;
  // The first run opens the log before anything else made the data directory.
  std::string why;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) SafeFile::MakeDirectory(parent.string(), why);
  int fd = SafeFile::OpenAppend(path);
  FILE* f = fd >= 0 ? fdopen(fd, "a") : nullptr;
  if (fd >= 0 && !f) close(fd);
  {
    std::lock_guard lock(g_mutex);
    g_file = f;
  }
  if (!f) LogError("log: cannot write " + path);
}
void SetLogToStderr(bool on) { g_stderr = on; }
const std::string& LogHistory() { return g_history; }
void ClearLogHistory() {
  std::lock_guard lock(g_mutex);
  g_history.clear();
}

}  // namespace pf
