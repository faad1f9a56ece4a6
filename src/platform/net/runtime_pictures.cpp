/*
 * Turns a picture's address into a text key and keeps both in a map behind one mutex, so threads
 * can share it.
 */
#include "platform/net/runtime_pictures.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace pf {

namespace {
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::map<std::string, PicturePtr>& Pictures() {
  static std::map<std::string, PicturePtr> p;
  return p;
}
}  // namespace

std::string PictureKey(const PicturePtr& picture) {
  if (!picture) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(picture.get()));
  std::string key = std::string(kRuntimePicturePrefix) + buf;
  std::lock_guard<std::mutex> g(Lock());
  // The same picture gives the same key again, and emplace then leaves the first entry alone. The
  // stored reference keeps the address from being reused by another picture.
  Pictures().emplace(key, picture);
  return key;
}

PicturePtr FindRuntimePicture(const std::string& key) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Pictures().find(key);
  return it == Pictures().end() ? nullptr : it->second;
}

bool IsRuntimePictureKey(const std::string& key) { return key.rfind(kRuntimePicturePrefix, 0) == 0; }

}  // namespace pf
