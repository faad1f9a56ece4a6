#include "platform/net/web_image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "platform/core/shared_library.h"

namespace pf {

namespace {

// Downloaded pictures are the only ones that may be JPEG; the image library (and its tiff,
// webp and jpeg stack) is loaded by the first one.
struct ImageLibrary {
  decltype(&IMG_LoadTyped_RW) loadTyped = nullptr;
  SharedLibrary lib{{"libSDL2_image-2.0.so.0"}, "downloaded pictures"};
  ImageLibrary() { lib.Bind(loadTyped, "IMG_LoadTyped_RW"); }
};

const ImageLibrary* Images() {
  static ImageLibrary images;
  return images.lib.Load() ? &images : nullptr;
}

uint32_t Be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t Be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }

// Reads the picture size from the header; false when the format is not one we take.
bool HeaderSize(const std::string& b, const char*& type, uint32_t& w, uint32_t& h) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  size_t n = b.size();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
    type = "PNG";
    w = Be32(p + 16);
    h = Be32(p + 20);
    return true;
  }
  if (n >= 4 && p[0] == 0xff && p[1] == 0xd8) {
    // Walk the markers to the first start-of-frame, which carries the size.
    size_t i = 2;
    while (i + 4 <= n) {
      if (p[i] != 0xff) return false;
      unsigned char m = p[i + 1];
      if (m == 0xff) { ++i; continue; }
      if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) { i += 2; continue; }
      uint32_t len = Be16(p + i + 2);
      if (len < 2) return false;
      bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
      if (sof) {
        if (i + 9 > n) return false;
        type = "JPG";
        h = Be16(p + i + 5);
        w = Be16(p + i + 7);
        return true;
      }
      i += 2 + len;
    }
  }
  return false;
}

}  // namespace

PicturePtr DecodePicture(const std::string& bytes, std::string& error) {
  if (bytes.size() > kMaxPictureBytes) {
    error = "picture larger than " + std::to_string(kMaxPictureBytes) + " bytes";
    return nullptr;
  }
  const char* type = nullptr;
  uint32_t w = 0, h = 0;
  if (!HeaderSize(bytes, type, w, h)) {
    error = "not a PNG or JPEG picture";
    return nullptr;
  }
  if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
    error = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " refused (at most " +
            std::to_string(kMaxPictureSide) + " on a side)";
    return nullptr;
  }
  const ImageLibrary* images = Images();
  if (!images) {
    error = "no picture decoder (SDL2_image) installed";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* s = images->loadTyped(rw, 1, type);
  if (!s) {
    error = std::string("picture could not be decoded: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) {
    error = std::string("picture could not be converted: ") + SDL_GetError();
    return nullptr;
  }
  if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxPictureSide || rgba->h > kMaxPictureSide) {
    SDL_FreeSurface(rgba);
    error = "decoded picture has an unexpected size";
    return nullptr;
  }
  auto pic = std::make_shared<Picture>();
  pic->width = rgba->w;
  pic->height = rgba->h;
  pic->rgba.resize(size_t(pic->width) * pic->height * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < pic->height; ++y)
    std::memcpy(pic->rgba.data() + size_t(y) * pic->width * 4,
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(pic->width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return pic;
}

}  // namespace pf
