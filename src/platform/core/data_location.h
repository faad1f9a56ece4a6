#pragma once
// Where the game's read-only data lives, so the same executable runs from its build folder, from
// an install prefix and from an unpacked package, whatever the current directory.
#include <string>

namespace pf {

class DataLocation {
 public:
  // PINFISH_ASSETS when set; else share/pinfish beside the executable's own bin/ (found through
  // /proc/self/exe); else the source tree's assets (a build-tree run); else the install prefix's.
  static std::string AssetDir();
  // The synthesised sound clips: installed with the assets, else where the build made them.
  static std::string SoundDir(const std::string& assetDir);
  // The folder holding the running executable, empty when the system does not say.
  static std::string ExecutableDir();
};

}  // namespace pf
