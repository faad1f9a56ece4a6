#pragma once
// Text for the drawing layer: fonts cached by size, rendered strings cached as images
// (LRU, bounded by count and pixels) because the same labels are drawn every frame.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/core/types.h"

struct SDL_Surface;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _TTF_Font TTF_Font;

namespace pf {

struct TtfFunctions;

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

class TextCache {
 public:
  static constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  struct Entry {
    cairo_surface_t* image = nullptr;  // premultiplied
    int width = 0, height = 0;
  };

  explicit TextCache(size_t maxEntries = 256, size_t maxPixels = 8u << 20);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Later lookups use these files; fonts already open are closed.
  void SetFontPaths(std::string regular, std::string bold);

  // Image of the whole (possibly multi-line) text, or null when it cannot be drawn (empty
  // text, missing font). Lines are aligned inside the block by `align`. The image stays
  // valid until the next Get or SetFontPaths.
  const Entry* Get(std::string_view text, int sizePx, bool bold, Color fill, Color outline,
                   int outlinePx, TextAlignH align);
  // Size in pixels the text block occupies, outline included; {0,0} when it cannot be drawn.
  Vec2 Measure(std::string_view text, int sizePx, bool bold, int outlinePx);

  size_t EntryCount() const { return lru_.size(); }
  size_t PixelCount() const { return pixels_; }
  void Clear();

 private:
  struct Node {
    std::string key;
    Entry entry;
  };
  TTF_Font* Font(int sizePx, bool bold, int outlinePx);
  SDL_Surface* RenderBlock(std::string_view text, int sizePx, bool bold, Color fill, Color outline,
                           int outlinePx, TextAlignH align);
  void Evict();

  size_t maxEntries_, maxPixels_;
  size_t pixels_ = 0;
  bool ttfReady_ = false;
  const TtfFunctions* ttf_ = nullptr;  // SDL_ttf's functions, opened on first use
  std::string paths_[2];
  std::string fontBytes_[2];  // the font files, read on first use; fonts are opened from them
  bool fontRead_[2] = {false, false};
  std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
  std::set<std::string> reportedMissing_;
  std::list<Node> lru_;  // front = most recently used
  std::unordered_map<std::string, std::list<Node>::iterator> index_;
};

}  // namespace pf
