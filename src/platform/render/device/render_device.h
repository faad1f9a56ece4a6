#pragma once
// platform/render/device: pixel-level drawing (cairo) into an offscreen image or a window.
//
// Low-level 2D drawing in screen pixels (origin top-left, y down, float coordinates).
// Every frame is rasterised by cairo into one CPU image, anti-aliased by coverage:
//  * offscreen: that image is the target (headless runs and screenshots, no video driver);
//  * window: the image is uploaded to one streaming texture and shown, so the window shows
//    exactly the picture a screenshot saves.
// Textures belong to the device that made them; one that outlives its device draws nothing.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/device/render_liquid.h"
#include "platform/render/device/render_text.h"
#include "platform/core/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pf {

class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  friend class RenderDevice;
  Texture(cairo_surface_t* s, int w, int h, std::shared_ptr<bool> deviceAlive)
      : surface_(s), width_(w), height_(h), alive_(std::move(deviceAlive)) {}
  cairo_surface_t* surface_;             // premultiplied ARGB
  cairo_surface_t* tinted_ = nullptr;   // the last tint asked for, made once
  uint32_t tintKey_ = 0;
  int width_, height_;
  std::shared_ptr<bool> alive_;
};
using TexturePtr = std::shared_ptr<Texture>;

struct WindowOptions {
  std::string title = "Pinfish";
  int width = 540;   // window size in screen coordinates; portrait by default
  int height = 960;
  bool vsync = true;
  bool forceSoftware = false;
};

class RenderDevice {
 public:
  // Both factories return null and set *error (when given) instead of failing hard.
  static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height, std::string* error = nullptr);
  static std::unique_ptr<RenderDevice> CreateWindowed(const WindowOptions& options, std::string* error = nullptr);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  bool IsWindowed() const { return window_ != nullptr; }
  // Window only: desktop-sized full screen, or back to the window. False when refused.
  // The drawing surface follows at once, so sizes read after the switch are the new ones.
  bool SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }
  // The window's size in points when it is not full screen (what a restart restores).
  Vec2 WindowedSize() const;
  void SetWindowedSize(int width, int height);
  // Drawable size in pixels (differs from the window size on high-density screens).
  Vec2 PixelSize() const;
  Vec2 WindowSize() const;
  std::string RendererName() const;

  // Anti-aliased edges; on by default.
  void SetAntialias(bool on);
  // How cairo works out edge coverage. Fast ships: cheaper than cairo's default, and it differs
  // only in the last bits of edge pixels (docs/rendering.md).
  enum class EdgeQuality { Fast, Default, Good };
  void SetEdgeQuality(EdgeQuality q);
  // On (the default): big plain rects, discs, ellipses and specks are blended by the device
  // itself with cairo's colour and sums. Off: everything goes through cairo, the reference
  // those are checked against.
  void SetDirectPixels(bool on) { directPixels_ = on; }

  // On: draws change no pixel but make what a later draw of the same things needs (text
  // images, gradients, tinted images), so a scene's first frame costs what any other does.
  void SetPrepareOnly(bool on) { preparing_ = on; }
  bool PrepareOnly() const { return preparing_; }

  // ---- showing only what changed (the window) ----
  // Between BeginPlan and EndPlan draws are noted (what, where), not made; text and
  // backgrounds are made as in prepare-only mode. EndPlan compares the notes with the frame on
  // the canvas and gives the rects whose pixels may differ: none when the picture is the same,
  // the whole frame when most of it changed or nothing was drawn before.
  void BeginPlan();
  const std::vector<Rect>& EndPlan();
  // Draws between BeginDirtyPass and EndDirtyPass touch only `rects` (EndPlan's, which do not
  // overlap) and skip what lies outside them all: one pass over the scene however many changed.
  void BeginDirtyPass(const std::vector<Rect>& rects);
  void EndDirtyPass();
  // Shows the canvas, uploading only `rects` (which must cover every change since the last
  // Present); the notes of the last plan become the frame on screen.
  void PresentRects(const std::vector<Rect>& rects);
  // The frame on the canvas is no longer known (uncovered window, resize): the next plan redraws
  // everything.
  void ForgetFrame() { shownValid_ = false; }
  // How frames reach the screen, for the overlay: "software, changed regions, straight to the window".
  std::string PresentPath() const;

  // ---- frame ----
  void Clear(Color color);  // whole target, ignores clipping
  void Present();           // shows the frame in a window; flushes the offscreen target
  // Whole frame as RGBA bytes, rows top to bottom; empty on failure.
  std::vector<uint8_t> ReadPixels();
  // Window: the picture the window's surface holds, as last shown (RGBA, alpha opaque), without
  // uploading the canvas first; empty where the presenter keeps no such surface.
  std::vector<uint8_t> ReadShownPixels();
  // Writes the frame as an opaque PNG.
  bool SavePNG(const std::string& path, std::string* error = nullptr);

  // ---- clipping: nested rects intersect ----
  void PushClip(Rect rect);
  void PopClip();

  // ---- filled shapes ----
  void FillRect(Rect rect, Color color);
  void FillVerticalGradient(Rect rect, Color top, Color bottom);
  void FillRoundedRect(Rect rect, float radius, Color color);
  void FillRotatedRect(Vec2 center, Vec2 size, float rotationDeg, Color color);
  void FillRotatedRoundedRect(Vec2 center, Vec2 size, float radius, float rotationDeg, Color color);
  void FillCircle(Vec2 center, float radius, Color color);
  void FillEllipse(Vec2 center, float rx, float ry, float rotationDeg, Color color);
  void FillPolygon(const std::vector<Vec2>& points, Color color);  // convex or simple concave
  void FillCapsule(Vec2 a, Vec2 b, float radius, Color color);

  // ---- outlines, centred on the shape's edge ----
  void StrokeRoundedRect(Rect rect, float radius, float width, Color color);
  void StrokeRotatedRect(Vec2 center, Vec2 size, float rotationDeg, float width, Color color);
  void StrokeRotatedRoundedRect(Vec2 center, Vec2 size, float radius, float rotationDeg, float width, Color color);
  void StrokeCircle(Vec2 center, float radius, float width, Color color);
  void StrokeEllipse(Vec2 center, float rx, float ry, float rotationDeg, float width, Color color);
  void StrokePolygon(const std::vector<Vec2>& points, float width, Color color);
  void StrokeCapsule(Vec2 a, Vec2 b, float radius, float width, Color color);

  // ---- lines (thick lines as mitred quad strips, butt ends) ----
  void DrawLine(Vec2 a, Vec2 b, float width, Color color);
  void DrawPolyline(const std::vector<Vec2>& points, float width, Color color, bool closed = false);

  // ---- images ----
  // Null (and logged) when the file is missing or not an image. Same path → same texture
  // while someone still holds it.
  TexturePtr LoadTexture(const std::string& path);
  // From encoded bytes (e.g. a download); images larger than maxSide on a side are refused.
  TexturePtr LoadTextureFromMemory(const void* data, size_t size, int maxSide = 4096);
  // From RGBA bytes, rows top to bottom.
  TexturePtr CreateTexture(int width, int height, const uint8_t* rgba);
  // Rotation in degrees clockwise about the centre of dst; src in texture pixels (null = all).
  void DrawImage(const Texture* texture, Rect dst, float rotationDeg = 0, Color tint = {}, float alpha = 1,
                 const Rect* src = nullptr, bool flipX = false, bool flipY = false);
  void DrawImage(const TexturePtr& texture, Rect dst, float rotationDeg = 0, Color tint = {}, float alpha = 1) {
    DrawImage(texture.get(), dst, rotationDeg, tint, alpha);
  }

  // ---- text ----
  // pos is the anchor picked by the alignment (e.g. Center+Middle = centre of the block).
  // Returns the rect drawn (empty when nothing was drawn). color.a fades the whole text.
  Rect DrawText(std::string_view text, float fontSize, bool bold, Vec2 pos, TextAlignH alignH,
                TextAlignV alignV, Color color, Color outlineColor = {0, 0, 0, 1}, float outlineWidth = 0);
  Vec2 MeasureText(std::string_view text, float fontSize, bool bold, float outlineWidth = 0);
  void SetFontPaths(std::string regular, std::string bold) { text_->SetFontPaths(std::move(regular), std::move(bold)); }
  const TextCache& Text() const { return *text_; }

  // ---- liquid (metaballs) ----
  // Drops between Begin and End merge into one surface drawn at End. Each layer id keeps its
  // own buffers, so water and lava never blend into each other.
  // cellPx > 0 gives this layer its own grid cell (a soft cloud needs less detail).
  void BeginLiquid(int layerId, int cellPx = 0);
  void AddLiquidDrop(Vec2 center, float radiusPx);
  // A mark over the open liquid (a bubble, a spore), drawn at End over the liquid only.
  void AddLiquidMark(const LiquidMark& mark);
  void EndLiquid(Color bodyColor, Color rimColor, LiquidStyle style = LiquidStyle::Surface);
  // Screen pixels per density cell (1..8); 3 by default.
  void SetLiquidCellSize(int px);
  // Every layer works its field out again at its next EndLiquid (see LiquidField::ForgetField).
  void ForgetLiquidFields() {
    for (auto& [id, l] : liquids_) l->field.ForgetField();
  }
  // Field of the last EndLiquid of a layer (for tests and debugging); null before any.
  const LiquidField* LiquidLayer(int layerId) const;

 private:
  struct Liquid {
    LiquidField field;
    int cell;
    explicit Liquid(int c) : field(c), cell(c) {}
  };
  void DrawLiquidMarks(Liquid& l, const LiquidTarget& t, LiquidStyle style);
  struct Gradient {
    int x = 0, y = 0, w = 0, h = 0;
    uint32_t top = 0, bottom = 0;
    cairo_surface_t* image = nullptr;
  };

  // A draw's reach in pixels, and a digest of what it draws.
  struct Box {
    float x0, y0, x1, y1;
    bool Empty() const { return !(x1 > x0 && y1 > y0); }
    Box Grown(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  };
  static constexpr Box kNoBox{0, 0, 0, 0};
  static constexpr float kSlack = 4;  // pixels of edge coverage and filtering past a draw's box
  static Box Union(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
  }
  static bool Intersects(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  }
  static Box BoxOf(Rect r) { return {std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h), std::max(r.x, r.x + r.w), std::max(r.y, r.y + r.h)}; }
  static Box BoxAround(Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }
  // The upright box round a w x h rect turned by `rotationDeg` about `c`, `grow` wider on each side.
  static Box BoxTurned(Vec2 c, float w, float h, float rotationDeg, float grow);
  // The upright box round an ellipse turned by `rotationDeg`, `grow` wider on each side.
  static Box BoxOfEllipse(Vec2 c, float rx, float ry, float rotationDeg, float grow);
  static Box BoxOf(const std::vector<Vec2>& pts, float grow);
  struct Hash {
    uint64_t value = 1469598103934665603ull;
    Hash& Bytes(const void* p, size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      for (size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 1099511628211ull;
      return *this;
    }
    Hash& Add(float v) { return Bytes(&v, sizeof v); }
    Hash& Add(int v) { return Bytes(&v, sizeof v); }
    Hash& Add(bool v) { return Add(v ? 1 : 0); }
    Hash& Add(const void* v) { return Bytes(&v, sizeof v); }
    Hash& Add(Vec2 v) { return Add(v.x).Add(v.y); }
    Hash& Add(Color c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
    Hash& Add(Rect r) { return Add(r.x).Add(r.y).Add(r.w).Add(r.h); }
    Hash& Add(std::string_view t) { return Add(static_cast<int>(t.size())).Bytes(t.data(), t.size()); }
    Hash& Add(const std::vector<Vec2>& pts) {
      Add(static_cast<int>(pts.size()));
      return Bytes(pts.data(), pts.size() * sizeof(Vec2));
    }
  };
  struct Note {
    uint64_t hash;
    Box box;
  };
  // True when the draw is not to be made: noted while planning, nothing to make while
  // preparing, outside the rect of a dirty pass.
  template <typename... Args>
  bool Skip(const Box& box, int op, const Args&... args) {
    if (preparing_) {
      if (planning_ && !clipEmpty_) {
        Hash h;
        h.Add(op);
        (h.Add(args), ...);
        Record(box, h.value);
      }
      return true;
    }
    return dirtyPass_ && !PassClipFor(box.Grown(kSlack), op);
  }
  // In a dirty pass: false when `box` misses the pass; else sets cairo's clip for the draw.
  bool PassClipFor(const Box& box, int op);
  // In a dirty pass: whether `box` meets the clip and one of the pass's rects (with the margin
  // drawn around each).
  bool InPass(const Box& box) const;
  void Record(const Box& box, uint64_t hash);
  Box ClipBox() const;

  RenderDevice();
  static SDL_Renderer* CreatePresenter(SDL_Window* window, const WindowOptions& options);
  bool Init(int width, int height, std::string* error);
  bool MakeCanvas(int width, int height, std::string* error);
  void FreeCanvas();
  void UploadFrame();
  bool PresentToWindowSurface(const std::vector<Rect>& rects);
  void FillPath(Color color);
  struct PixelRect {
    long x0, y0, x1, y1;
  };
  PixelRect WritablePixels(double x0, double y0, double x1, double y1) const;
  bool FillPixelBox(Rect rect, Color color);
  // Specks and sparks a few pixels across, drawn here; false: leave it to cairo.
  bool FillSmallDisc(Vec2 center, float radius, Color color);
  bool DrawSmallSegment(Vec2 a, Vec2 b, float width, Color color);
  bool FillEllipseDirect(Vec2 center, float rx, float ry, float rotationDeg, Color color);
  template <class Coverage>
  bool BlendCoverage(float x0, float y0, float x1, float y1, Color color, float alphaScale, Coverage coverage);
  bool PlainTarget();
  void StrokePath(float width, Color color, bool closed);
  void PathContour(const std::vector<Vec2>& pts, bool closed);
  void PathRoundedRect(Vec2 center, Vec2 size, float radius, float rotationDeg);
  void PathEllipse(Vec2 center, float rx, float ry, float rotationDeg);
  void PathCapsule(Vec2 a, Vec2 b, float radius);
  void ApplyClip();
  bool Culled() const { return clipEmpty_ || preparing_; }
  TexturePtr Wrap(cairo_surface_t* s);
  cairo_surface_t* Tinted(const Texture& t, Color tint);

  SDL_Window* window_ = nullptr;
  bool EnterDesktopFullScreen();
  void LeaveFullScreen();
  bool WaitForWindowSize(int w, int h);
  void SyncCanvasToRenderer();
  bool fullScreen_ = false;
  bool coverWindow_ = false;  // full screen made by hand: a borderless window over the display
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;       // window: the streaming copy of the canvas
  cairo_surface_t* canvas_ = nullptr;  // the frame being drawn
  cairo_t* cr_ = nullptr;
  cairo_surface_t* scratch_ = nullptr;  // where a dirty pass draws, made on first use
  cairo_t* scratchCr_ = nullptr;
  bool passWhole_ = false;        // the pass covers the frame: drawn straight on the canvas
  std::vector<Rect> passRects_;  // a dirty pass's rects, whole pixels, disjoint
  std::vector<Box> passReach_;   // the same grown by the margin the pass draws around them
  uint64_t passClip_ = 0;        // kPassRegion: cairo is clipped to the pass's boxes; 0: not
  static constexpr uint64_t kPassRegion = ~0ull;
  int width_ = 0, height_ = 0;
  bool videoInit_ = false;
  bool antialias_ = true;
  EdgeQuality edges_ = EdgeQuality::Fast;
  bool directPixels_ = true;
  void ApplyAntialias();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<TextCache> text_;
  std::vector<Rect> clips_;
  bool clipEmpty_ = false;
  bool preparing_ = false;
  bool planning_ = false;
  bool dirtyPass_ = false;
  bool shownValid_ = false;      // shown_ describes the canvas
  std::vector<Note> plan_;       // this frame's draws, in order
  std::vector<Note> shown_;      // the draws of the frame on the canvas
  std::vector<Rect> dirty_;
  struct {
    Box box;
    Hash hash;
  } planLiquid_{kNoBox, {}};
  uint64_t presented_ = 0, presentedPartly_ = 0;
  bool surfaceDirect_ = false;  // changed rects went straight onto the window's surface
  std::map<int, std::unique_ptr<Liquid>> liquids_;
  Liquid* openLiquid_ = nullptr;
  int liquidCell_ = 3;
  Gradient gradients_[2];  // the backgrounds in use, kept between frames
  std::unordered_map<std::string, std::weak_ptr<Texture>> textureByPath_;
};

}  // namespace pf
