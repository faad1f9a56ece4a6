#pragma once
// Pictures that come from the network (more-games tiles). The bytes are
// checked before decoding: only PNG and JPEG, at most kMaxPictureBytes, and the
// size written in the file's header at most kMaxPictureSide on each side, so a
// tiny file that claims an enormous picture is refused before any memory is
// spent on it. Decoded with SDL2_image into RGBA pixels, ready to become a
// texture on whatever render device shows them. PictureDecoder does this off the frame thread.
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
// All decoded downloaded pictures alive at once hold at most this many pixel bytes: ten huge
// pictures must not cost a phone's memory.
constexpr size_t kPictureMemoryBudget = 16u << 20;

// The picture, scaled down (keeping its shape) to fit `maxWidth` x `maxHeight`, the size it is
// shown at; or null with `error` set, also when it would not fit in the memory budget.
PicturePtr DecodePicture(const std::string& bytes, std::string& error, int maxWidth = kMaxPictureSide,
                         int maxHeight = kMaxPictureSide);
// Pixel bytes of the decoded pictures alive now.
size_t PictureMemoryInUse();

}  // namespace pf
