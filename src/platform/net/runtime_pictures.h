#pragma once
// Pictures made at run time (the downloaded more-games pictures) drawn by a RawImage: its
// `texture` is the key PictureKey returns. The registry keeps each picture alive, so a key
// always names the same pixels.
#include <string>

#include "platform/net/web_image.h"

namespace pf {

constexpr const char* kRuntimePicturePrefix = "picture:";

// The RawImage texture key of `picture` (empty for none).
std::string PictureKey(const PicturePtr& picture);
// The picture of a key, or null.
PicturePtr FindRuntimePicture(const std::string& key);
bool IsRuntimePictureKey(const std::string& key);

}  // namespace pf
