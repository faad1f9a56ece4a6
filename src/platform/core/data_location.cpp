#include "platform/core/data_location.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef PINFISH_ASSET_DIR
#define PINFISH_ASSET_DIR ""
#endif
#ifndef PINFISH_GENERATED_DIR
#define PINFISH_GENERATED_DIR ""
#endif
#ifndef PINFISH_INSTALLED_ASSET_DIR
#define PINFISH_INSTALLED_ASSET_DIR ""
#endif

namespace pf {
namespace fs = std::filesystem;

namespace {
// A folder counts as the assets only when it holds the scenes: a stray empty share/pinfish
// must not hide the real ones.
bool HoldsAssets(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(dir / "scenes", ec);
}
}  // namespace

std::string DataLocation::ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
}

std::string DataLocation::AssetDir() {
  if (const char* env = std::getenv("PINFISH_ASSETS"); env && *env) return env;
  const std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    fs::path beside = (fs::path(exeDir) / ".." / "share" / "pinfish").lexically_normal();
    if (HoldsAssets(beside)) return beside.string();
  }
  if (HoldsAssets(PINFISH_ASSET_DIR)) return PINFISH_ASSET_DIR;
  if (HoldsAssets(PINFISH_INSTALLED_ASSET_DIR)) return PINFISH_INSTALLED_ASSET_DIR;
  // Nothing found: the build's own path, so the error names a place a developer recognises.
  return PINFISH_ASSET_DIR;
}

std::string DataLocation::SoundDir(const std::string& assetDir) {
  std::error_code ec;
  if (!assetDir.empty() && fs::is_directory(fs::path(assetDir) / "sounds", ec)) return assetDir + "/sounds";
  const std::string generated = PINFISH_GENERATED_DIR;
  return generated.empty() ? std::string() : generated + "/sounds";
}

}  // namespace pf
