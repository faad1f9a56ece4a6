#pragma once
// Pictures that come from the network (more-games tiles). The bytes are
// checked before decoding: only PNG and JPEG, at most kMaxPictureBytes, and the
// size written in the file's header at most kMaxPictureSide on each side, so a
// tiny file that claims an enormous picture is refused before any memory is
// spent on it. Decoded with SDL2_image into RGBA pixels, ready to become a
// texture on whatever render device shows them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};
using PicturePtr = std::shared_ptr<const Picture>;

constexpr size_t kMaxPictureBytes = 2 * 1024 * 1024;
constexpr int kMaxPictureSide = 2048;

// The picture, or null with `error` set.
PicturePtr DecodePicture(const std::string& bytes, std::string& error);

}  // namespace pf
