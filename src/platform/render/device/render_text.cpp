/*
 * Turns strings into cairo images with SDL_ttf and keeps them for reuse. Get builds a key from the
 * text and its look, returns the stored image on a hit, and otherwise has RenderBlock compose the
 * lines on an SDL surface whose pixels go to CairoImageFromPixels. Font supplies the open fonts
 * for both measuring and rendering, reading them from file bytes held in memory. lru_ owns the
 * images, index_ points into it and pixels_ is its running total, so the three must change
 * together.
 */
#include "platform/render/device/render_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/shared_library.h"
#include "platform/render/device/render_cairo.h"

namespace pf {

// SDL_ttf and what it brings (harfbuzz, glib, graphite) are opened with the first text cache:
// a headless run that draws nothing never loads them.
struct TtfFunctions {
  // The types are taken from SDL_ttf's header, and decltype does not evaluate its operand, so
  // naming the functions here creates no link-time need for the library.
  decltype(&TTF_Init) init = nullptr;
  decltype(&TTF_Quit) quit = nullptr;
  decltype(&TTF_OpenFontRW) openFontRW = nullptr;
  decltype(&TTF_CloseFont) closeFont = nullptr;
  decltype(&TTF_SetFontHinting) setFontHinting = nullptr;
  decltype(&TTF_SetFontOutline) setFontOutline = nullptr;
  decltype(&TTF_SizeUTF8) sizeUTF8 = nullptr;
  decltype(&TTF_FontLineSkip) fontLineSkip = nullptr;
  decltype(&TTF_FontHeight) fontHeight = nullptr;
  decltype(&TTF_RenderUTF8_Blended) renderUTF8Blended = nullptr;
  SharedLibrary lib{{"libSDL2_ttf-2.0.so.0"}, "text"};
  // Pairs each pointer with its symbol name before TtfLibrary calls Load. A new function needs
  // both a field and a line here.
  TtfFunctions() {
    lib.Bind(init, "TTF_Init");
    lib.Bind(quit, "TTF_Quit");
    lib.Bind(openFontRW, "TTF_OpenFontRW");
    lib.Bind(closeFont, "TTF_CloseFont");
    lib.Bind(setFontHinting, "TTF_SetFontHinting");
    lib.Bind(setFontOutline, "TTF_SetFontOutline");
    lib.Bind(sizeUTF8, "TTF_SizeUTF8");
    lib.Bind(fontLineSkip, "TTF_FontLineSkip");
    lib.Bind(fontHeight, "TTF_FontHeight");
    lib.Bind(renderUTF8Blended, "TTF_RenderUTF8_Blended");
  }
};

namespace {

// Null when SDL_ttf is missing (logged once by the library): then no text is drawn.
const TtfFunctions* TtfLibrary() {
  // Function statics are set up once, in this order, so a failed load is remembered and not tried
  // again.
  static TtfFunctions ttf;
  static const bool ready = ttf.lib.Load();
  return ready ? &ttf : nullptr;
}

constexpr int kMaxFontPx = 512;
constexpr size_t kMaxFonts = 48;

// Rounds to the nearest step, so 0.5 becomes 128. The alpha is fixed at 255.
SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

// Gives at least one line, even for empty text, so lines.size() - 1 in the height sums cannot wrap
// below zero. A trailing newline adds an empty last line: "a\n" gives "a" and "".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  for (std::string& l : lines) {
    // Text with \r\n line ends would otherwise carry a stray \r into measuring and rendering.
    if (!l.empty() && l.back() == '\r') l.pop_back();
  }
  return lines;
}

}  // namespace

TextCache::TextCache(size_t maxEntries, size_t maxPixels)
    : maxEntries_(std::max<size_t>(maxEntries, 1)), maxPixels_(maxPixels) {
  paths_[0] = kDefaultRegular;
  paths_[1] = kDefaultBold;
  ttf_ = TtfLibrary();
  // When this stays false, Font returns null, and through it Measure gives {0,0} and Get gives
  // null.
  ttfReady_ = ttf_ && ttf_->init() == 0;
  if (ttf_ && !ttfReady_) LogError(std::string("text: font engine failed to start: ") + TTF_GetError());
}

TextCache::~TextCache() {
  Clear();
  // Fonts must be closed before SDL_ttf shuts down. Without the library ttf_ is null, but then
  // fonts_ is empty and the loop never touches it.
  for (auto& [key, font] : fonts_) ttf_->closeFont(font);
  fonts_.clear();
  if (ttfReady_) ttf_->quit();
}

void TextCache::SetFontPaths(std::string regular, std::string bold) {
  // The image keys do not name the font file, so images drawn with the old fonts would still be
  // found after the change.
  Clear();
  // Open fonts read from fontBytes_, so they are closed before those bytes are cleared below.
  for (auto& [key, font] : fonts_) ttf_->closeFont(font);
  fonts_.clear();
  paths_[0] = std::move(regular);
  paths_[1] = std::move(bold);
  for (int i = 0; i < 2; ++i) {
    fontBytes_[i].clear();
    fontRead_[i] = false;
  }
}

// Frees the images and leaves the fonts open. Entry pointers handed out by Get are dead after
// this.
void TextCache::Clear() {
  for (Node& n : lru_) cairo_surface_destroy(n.entry.image);
  lru_.clear();
  index_.clear();
  pixels_ = 0;
}

// The cache owns the returned font; callers must not close it.
TTF_Font* TextCache::Font(int sizePx, bool bold, int outlinePx) {
  if (!ttfReady_ || sizePx <= 0) return nullptr;
  // Limiting the size before the key is made lets all sizes above 512 share one font.
  sizePx = std::min(sizePx, kMaxFontPx);
  auto key = std::make_tuple(sizePx, bold, outlinePx);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  const int which = bold ? 1 : 0;
  const std::string& path = paths_[which];
  // The file is read once: a text whose size is animated asks for a new size every frame, and
  // opening from the file each time was a read of the whole font.
  if (!fontRead_[which]) {
    // Set before the read, so a file that cannot be opened is not tried again until SetFontPaths
    // resets the flag.
    fontRead_[which] = true;
    std::ifstream f(path, std::ios::binary);
    if (f) fontBytes_[which].assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  const std::string& bytes = fontBytes_[which];
  // SDL does not copy this memory, so the bytes must outlive every font opened from them. That is
  // why they sit in a member.
  SDL_RWops* rw = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands the stream over to SDL_ttf, which closes it with the font or when opening fails.
  TTF_Font* font = rw ? ttf_->openFontRW(rw, 1, sizePx) : nullptr;
  if (!font) {
    // Once per file: a missing font would otherwise flood the log every frame.
    if (reportedMissing_.insert(path).second) LogError("text: cannot open font " + path + ": " + TTF_GetError());
    return nullptr;
  }
  ttf_->setFontHinting(font, TTF_HINTING_LIGHT);
  if (outlinePx > 0) ttf_->setFontOutline(font, outlinePx);
  // The new font is not in the map yet, so it cannot be the one dropped. If all the stored fonts
  // have this size, none is dropped and the map grows.
  if (fonts_.size() >= kMaxFonts) {
    // Drop one font of another size: the caller may hold this size's plain and outlined fonts.
    for (auto f = fonts_.begin(); f != fonts_.end(); ++f) {
      if (std::get<0>(f->first) != sizePx) {
        ttf_->closeFont(f->second);
        fonts_.erase(f);
        break;
      }
    }
  }
  fonts_[key] = font;
  return font;
}

// Uses the plain font and adds the outline on both sides, by the same height sum as RenderBlock;
// change the two together. Three lines with a skip of 20, a font height of 18 and an outline of 2
// give 40 + 18 + 4 = 62.
Vec2 TextCache::Measure(std::string_view text, int sizePx, bool bold, int outlinePx) {
  TTF_Font* font = Font(sizePx, bold, 0);
  if (!font || text.empty()) return {};
  int maxW = 0;
  std::vector<std::string> lines = SplitLines(text);
  for (const std::string& line : lines) {
    int w = 0, h = 0;
    if (!line.empty() && ttf_->sizeUTF8(font, line.c_str(), &w, &h) == 0) maxW = std::max(maxW, w);
  }
  int lineSkip = ttf_->fontLineSkip(font);
  int height = lineSkip * static_cast<int>(lines.size() - 1) + ttf_->fontHeight(font);
  return {static_cast<float>(maxW + 2 * outlinePx), static_cast<float>(height + 2 * outlinePx)};
}

// The caller frees the returned surface. Null means a font is missing, no line gave any pixels, or
// the surface could not be made.
SDL_Surface* TextCache::RenderBlock(std::string_view text, int sizePx, bool bold, Color fill, Color outline,
                                    int outlinePx, TextAlignH align) {
  TTF_Font* font = Font(sizePx, bold, 0);
  TTF_Font* ofont = outlinePx > 0 ? Font(sizePx, bold, outlinePx) : nullptr;
  if (!font || (outlinePx > 0 && !ofont)) return nullptr;
  std::vector<std::string> lines = SplitLines(text);
  struct Line {
    SDL_Surface* fill = nullptr;
    SDL_Surface* outline = nullptr;
  };
  std::vector<Line> rendered(lines.size());
  int maxW = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line keeps its slot without a surface, so the index still gives the right height
    // for the lines below it.
    if (lines[i].empty()) continue;
    rendered[i].fill = ttf_->renderUTF8Blended(font, lines[i].c_str(), ToSdl(fill));
    if (ofont) rendered[i].outline = ttf_->renderUTF8Blended(ofont, lines[i].c_str(), ToSdl(outline));
    if (rendered[i].fill) maxW = std::max(maxW, rendered[i].fill->w);
  }
  int lineSkip = ttf_->fontLineSkip(font);
  int blockW = maxW + 2 * outlinePx;
  int blockH = lineSkip * static_cast<int>(lines.size() - 1) + ttf_->fontHeight(font) + 2 * outlinePx;
  SDL_Surface* block = nullptr;
  if (maxW > 0) block = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (block) {
    SDL_FillRect(block, nullptr, 0);
    for (size_t i = 0; i < rendered.size(); ++i) {
      Line& l = rendered[i];
      if (!l.fill) continue;
      int x = outlinePx;
      if (align == TextAlignH::Center) x += (maxW - l.fill->w) / 2;
      if (align == TextAlignH::Right) x += maxW - l.fill->w;
      int y = outlinePx + static_cast<int>(i) * lineSkip;
      if (l.outline) {
        // The outlined glyphs are the plain ones grown by the outline on every side.
        SDL_Rect od{x - outlinePx, y - outlinePx, l.outline->w, l.outline->h};
        // Copying without blending keeps the glyph's own alpha; blending onto the transparent
        // block would darken its soft edges. Only a fill that lies over an outline is blended.
        SDL_SetSurfaceBlendMode(l.outline, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(l.outline, nullptr, block, &od);
        SDL_SetSurfaceBlendMode(l.fill, SDL_BLENDMODE_BLEND);
      } else {
        SDL_SetSurfaceBlendMode(l.fill, SDL_BLENDMODE_NONE);
      }
      SDL_Rect fd{x, y, l.fill->w, l.fill->h};
      SDL_BlitSurface(l.fill, nullptr, block, &fd);
    }
  }
  for (Line& l : rendered) {
    SDL_FreeSurface(l.fill);
    SDL_FreeSurface(l.outline);
  }
  return block;
}

const TextCache::Entry* TextCache::Get(std::string_view text, int sizePx, bool bold, Color fill, Color outline,
                                       int outlinePx, TextAlignH align) {
  if (text.empty() || sizePx <= 0) return nullptr;
  // Done before the key is built, so requests that would render alike share one entry.
  outlinePx = std::clamp(outlinePx, 0, 64);
  SDL_Color f = ToSdl(fill), o = ToSdl(outline);
  // Alpha is not part of the key: it is applied when drawing, so fades reuse one texture.
  bool multiLine = text.find('\n') != std::string_view::npos;
  std::string key;
  key.reserve(text.size() + 24);
  key.append(text);
  // The zero byte parts the text from the numbers. Without it "A1" at size 2 and "A" at size 12
  // would start with the same characters.
  key.push_back('\0');
  // The outline colour counts only when there is an outline, and the alignment only with several
  // lines, so differences that cannot be seen do not make new entries.
  key += std::to_string(sizePx) + (bold ? "b" : "r") + std::to_string(outlinePx) + "/" +
         std::to_string((f.r << 16) | (f.g << 8) | f.b) + "/" +
         std::to_string(outlinePx > 0 ? ((o.r << 16) | (o.g << 8) | o.b) : 0) + "/" +
         std::to_string(multiLine ? static_cast<int>(align) : 0);
  auto it = index_.find(key);
  if (it != index_.end()) {
    // Splicing moves the node without invalidating its iterator, so index_ needs no update.
    lru_.splice(lru_.begin(), lru_, it->second);
    return &lru_.front().entry;
  }
  SDL_Surface* surface = RenderBlock(text, sizePx, bold, fill, outline, outlinePx, align);
  if (!surface) return nullptr;
  cairo_surface_t* image = SDL_LockSurface(surface) == 0
      ? CairoImageFromPixels(static_cast<const uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch,
                             PixelOrder::ARGB32)
      : nullptr;
  SDL_UnlockSurface(surface);
  Entry e{image, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!image) {
    LogError("text: cannot make an image of the text");
    return nullptr;
  }
  lru_.push_front(Node{key, e});
  index_[key] = lru_.begin();
  pixels_ += static_cast<size_t>(e.width) * e.height;
  Evict();
  return &lru_.front().entry;
}

void TextCache::Evict() {
  // Never evicts the entry just added (front), so a single huge text still draws.
  while (lru_.size() > 1 && (lru_.size() > maxEntries_ || pixels_ > maxPixels_)) {
    // n refers to the node itself, so its size, image and key must be used before pop_back
    // destroys it.
    Node& n = lru_.back();
    pixels_ -= static_cast<size_t>(n.entry.width) * n.entry.height;
    cairo_surface_destroy(n.entry.image);
    index_.erase(n.key);
    lru_.pop_back();
  }
}

}  // namespace pf
