/*
 * Turns downloaded PNG or JPEG bytes into RGBA pixels no larger than the caller asks for.
 * DecodePicture reads the size from the header before the image library sees the data, then
 * decodes, converts and, where needed, shrinks the picture. The pixel bytes of living pictures are
 * counted in g_inUse against a fixed budget; each picture's deleter gives its share back. On
 * failure the result is null and `error` says why.
 */
#include "platform/net/web_image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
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

// Both formats store numbers with the high byte first. The bytes are widened to unsigned before
// the shift, since a first byte of 0x80 or more would overflow a signed int.
uint32_t Be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t Be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }

// Reads the picture size from the header; false when the format is not one we take.
bool HeaderSize(const std::string& b, const char*& type, uint32_t& w, uint32_t& h) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  size_t n = b.size();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The signature takes 8 bytes and the chunk length 4, so "IHDR" stands at 12, the width at 16
  // and the height at 20: 24 bytes are needed.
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
      // Extra 0xff bytes may pad the space before a marker; step over one at a time.
      if (m == 0xff) { ++i; continue; }
      // These markers stand alone and have no length field to skip by.
      if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) { i += 2; continue; }
      uint32_t len = Be16(p + i + 2);
      // The length includes its own two bytes, so a smaller value is malformed.
      if (len < 2) return false;
      // 0xc0 to 0xcf are start-of-frame markers except for three: 0xc4 holds Huffman tables, 0xc8
      // is reserved and 0xcc sets up arithmetic coding.
      bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
      if (sof) {
        // Marker (2), length (2), precision (1), height (2) and width (2) make 9 bytes; the height
        // comes before the width.
        if (i + 9 > n) return false;
        type = "JPG";
        h = Be16(p + i + 5);
        w = Be16(p + i + 7);
        return true;
      }
      // The marker's two bytes are not part of len: a segment of length 16 moves i by 18.
      i += 2 + len;
    }
  }
  return false;
}

std::atomic<size_t> g_inUse{0};

// Area-averaged reduction of `src` (w x h, RGBA) to nw x nh: every source pixel counts once.
std::vector<uint8_t> Shrink(const uint8_t* src, size_t pitch, int w, int h, int nw, int nh) {
  std::vector<uint8_t> out(size_t(nw) * nh * 4);
  std::vector<uint32_t> sum(static_cast<size_t>(nw) * 4);
  std::vector<uint32_t> count(static_cast<size_t>(nw));
  for (int ny = 0; ny < nh; ++ny) {
    // Each output row takes a band of source rows, and the next band starts where this one ends.
    // Reducing 5 rows to 2 gives rows 0-1 and then 2-4.
    const int y0 = int(int64_t(ny) * h / nh), y1 = std::max(y0 + 1, int(int64_t(ny + 1) * h / nh));
    std::fill(sum.begin(), sum.end(), 0);
    std::fill(count.begin(), count.end(), 0);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* row = src + size_t(y) * pitch;
      for (int x = 0; x < w; ++x) {
        // Columns are shared out the same way, but each source column picks its output column:
        // from 5 to 2, columns 0-2 go to 0 and 3-4 to 1.
        const int nx = int(int64_t(x) * nw / w);
        for (int c = 0; c < 4; ++c) sum[size_t(nx) * 4 + size_t(c)] += row[size_t(x) * 4 + size_t(c)];
        ++count[size_t(nx)];
      }
    }
    // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives (10 + 2)
    // / 4 = 3.
    for (int nx = 0; nx < nw; ++nx)
      for (int c = 0; c < 4; ++c)
        out[(size_t(ny) * nw + size_t(nx)) * 4 + size_t(c)] =
            uint8_t((sum[size_t(nx) * 4 + size_t(c)] + count[size_t(nx)] / 2) / std::max<uint32_t>(1, count[size_t(nx)]));
  }
  return out;
}

}  // namespace

size_t PictureMemoryInUse() { return g_inUse.load(); }

PicturePtr DecodePicture(const std::string& bytes, std::string& error, int maxWidth, int maxHeight) {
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
  // Refused on the header alone, so a small file that claims a huge size costs no decoding memory.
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
  // The 1 hands rw over to the library, which closes it on failure as well, so it is not freed
  // here.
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
  // Checked again because the decoder's size need not match the one HeaderSize found.
  if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxPictureSide || rgba->h > kMaxPictureSide) {
    SDL_FreeSurface(rgba);
    error = "decoded picture has an unexpected size";
    return nullptr;
  }
  // Scaled to the size it is shown at: more pixels would only cost memory.
  maxWidth = std::clamp(maxWidth, 1, kMaxPictureSide);
  maxHeight = std::clamp(maxHeight, 1, kMaxPictureSide);
  // The 1.0 keeps small pictures from being enlarged. A 400x200 picture for 100x100 gets min(1,
  // 0.25, 0.5) = 0.25 and becomes 100x50; max(1, ...) below keeps a very thin one from vanishing.
  const double scale = std::min({1.0, double(maxWidth) / rgba->w, double(maxHeight) / rgba->h});
  const int nw = std::max(1, int(rgba->w * scale + 0.5)), nh = std::max(1, int(rgba->h * scale + 0.5));
  const size_t size = size_t(nw) * size_t(nh) * 4;
  // Counted before the pixels are made, so two decoders cannot both squeeze in.
  if (g_inUse.fetch_add(size) + size > kPictureMemoryBudget) {
    // fetch_add has already counted this picture, so the refusal must take its share off again.
    g_inUse.fetch_sub(size);
    SDL_FreeSurface(rgba);
    error = "no room for another picture (downloaded pictures are kept within " +
            std::to_string(kPictureMemoryBudget >> 20) + " MB)";
    return nullptr;
  }
  auto* pic = new Picture;
  pic->width = nw;
  pic->height = nh;
  SDL_LockSurface(rgba);
  const auto* px = static_cast<const uint8_t*>(rgba->pixels);
  if (nw == rgba->w && nh == rgba->h) {
    pic->rgba.resize(size);
    // Copied row by row because pitch, the distance between surface rows, may be larger than the
    // pixels in a row.
    for (int y = 0; y < nh; ++y)
      std::memcpy(pic->rgba.data() + size_t(y) * nw * 4, px + size_t(y) * rgba->pitch, size_t(nw) * 4);
  } else {
    pic->rgba = Shrink(px, size_t(rgba->pitch), rgba->w, rgba->h, nw, nh);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  // Runs when the last reference goes, on whichever thread drops it, hence the atomic counter. A
  // picture registered through PictureKey stays counted as long as the registry holds it.
  return PicturePtr(pic, [size](const Picture* p) {
    g_inUse.fetch_sub(size);
    delete p;
  });
}

}  // namespace pf
