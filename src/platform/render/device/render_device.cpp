#include "platform/render/device/render_device.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/core/log.h"
#include "platform/render/device/render_blend.h"
#include "platform/render/device/render_cairo.h"
#include "platform/render/device/server_window_size.h"

namespace pf {
namespace {

// Coarser than cairo's default (0.1 px): curves stay within a quarter pixel of true, which
// no one sees, and flattening them costs a third less.
constexpr double kTolerance = 0.25;

inline uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }
inline uint32_t Packed(Color c) {
  return (uint32_t{ToByte(c.r)} << 24) | (uint32_t{ToByte(c.g)} << 16) | (uint32_t{ToByte(c.b)} << 8) | ToByte(c.a);
}
inline double Rad(float deg) { return static_cast<double>(deg) * kPi / 180.0; }

bool Visible(Color c) { return c.a > 0.002f; }

bool Finite(const std::vector<Vec2>& pts) {
  for (const Vec2& p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// PNG bytes to a premultiplied cairo image (cairo's own reader: no image library to load).
// The size in the header is checked before anything is decoded.
cairo_surface_t* ImageFromPng(const void* data, size_t size, int maxSide, std::string& error) {
  static const uint8_t kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto* b = static_cast<const uint8_t*>(data);
  if (size < 24 || std::memcmp(b, kMagic, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) {
    error = "not a PNG picture";
    return nullptr;
  }
  auto be32 = [&](size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
    error = "image " + std::to_string(w) + "x" + std::to_string(h) + " is larger than allowed";
    return nullptr;
  }
  struct Reader {
    const uint8_t* at;
    size_t left;
  } reader{b, size};
  auto read = [](void* closure, unsigned char* out, unsigned int n) {
    auto* r = static_cast<Reader*>(closure);
    if (n > r->left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->at, n);
    r->at += n;
    r->left -= n;
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    error = std::string("PNG could not be decoded: ") + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return nullptr;
  }
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // Opaque pictures come back as RGB24: the same pixels with the alpha byte undefined.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- textures

Texture::~Texture() {
  if (surface_) cairo_surface_destroy(surface_);
  if (tinted_) cairo_surface_destroy(tinted_);
}

// ---------------------------------------------------------------- life cycle

RenderDevice::RenderDevice() = default;

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    LogError("render: " + why);
    return std::unique_ptr<RenderDevice>();
  };
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    return fail("offscreen size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable");
  }
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  std::string why;
  if (!d->Init(width, height, &why)) return fail(why);
  return d;
}

namespace {

// The GL implementation behind an OpenGL renderer ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty
// for other renderers.
std::string GlRendererString(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// A GL that rasterises on the CPU: showing a frame through it costs more than drawing it.
bool IsSoftwareGl(const std::string& glRenderer) {
  for (const char* s : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (glRenderer.find(s) != std::string::npos) return true;
  return false;
}

// Without a render node no GPU driver can run: an OpenGL renderer would be Mesa's software GL,
// and only loading it (some 40 MB) would tell.
bool HasGpuRenderNode() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

}  // namespace

// The picture is made on the CPU; the renderer only shows it. A GPU renderer when there is a
// GPU; SDL's software renderer otherwise, and where the "accelerated" one is a software GL.
SDL_Renderer* RenderDevice::CreatePresenter(SDL_Window* window, const WindowOptions& o) {
  SDL_Renderer* r = nullptr;
  const char* driver = SDL_getenv("SDL_RENDER_DRIVER");  // the user's choice stands
  const bool chosen = driver && *driver;
  if (!o.forceSoftware && !chosen && !HasGpuRenderNode()) {
    LogInfo("render: no GPU render node: using the software renderer");
  } else if (!o.forceSoftware) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r = SDL_CreateRenderer(window, -1, flags);
    const std::string gl = r ? GlRendererString(r) : std::string();
    if (r && IsSoftwareGl(gl) && !chosen) {
      LogInfo("render: the accelerated renderer is a software GL (" + gl + "): using the software renderer");
      SDL_DestroyRenderer(r);
      r = nullptr;
    }
  }
  if (!r) {
    // The window's own framebuffer, without a hidden GL context behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return r;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateWindowed(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    LogError("render: " + why);
    return std::unique_ptr<RenderDevice>();
  };
  if (o.width <= 0 || o.height <= 0) return fail("window size must be positive");
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());
  d->videoInit_ = true;
  d->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d->window_) return fail(std::string("cannot create window: ") + SDL_GetError());
  d->renderer_ = CreatePresenter(d->window_, o);
  if (!d->renderer_) return fail(std::string("cannot create renderer: ") + SDL_GetError());
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(d->renderer_, &w, &h);
  std::string why;
  if (!d->Init(w, h, &why)) return fail(why);
  LogInfo("render: window " + std::to_string(o.width) + "x" + std::to_string(o.height) + " on " + d->RendererName());
  return d;
}

bool RenderDevice::Init(int width, int height, std::string* error) {
  text_ = std::make_unique<TextCache>();
  return MakeCanvas(width, height, error);
}

bool RenderDevice::MakeCanvas(int width, int height, std::string* error) {
  FreeCanvas();
  width = std::max(width, 1);
  height = std::max(height, 1);
  canvas_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(canvas_) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot create the frame image: ") + cairo_status_to_string(cairo_surface_status(canvas_));
    FreeCanvas();
    return false;
  }
  // Its pages are touched now rather than by the first frame.
  cairo_surface_flush(canvas_);
  std::memset(cairo_image_surface_get_data(canvas_), 0,
              static_cast<size_t>(cairo_image_surface_get_stride(canvas_)) * static_cast<size_t>(height));
  cairo_surface_mark_dirty(canvas_);
  cr_ = cairo_create(canvas_);
  shownValid_ = false;
  cairo_set_tolerance(cr_, kTolerance);
  ApplyAntialias();
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  width_ = width;
  height_ = height;
  if (renderer_) {
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!frame_) {
      *error = std::string("cannot create the frame texture: ") + SDL_GetError();
      return false;
    }
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  }
  ApplyClip();
  return true;
}

void RenderDevice::FreeCanvas() {
  if (cr_) cairo_destroy(cr_);
  if (canvas_) cairo_surface_destroy(canvas_);
  if (scratchCr_) cairo_destroy(scratchCr_);
  if (scratch_) cairo_surface_destroy(scratch_);
  scratchCr_ = nullptr;
  scratch_ = nullptr;
  if (frame_) SDL_DestroyTexture(frame_);
  cr_ = nullptr;
  canvas_ = nullptr;
  frame_ = nullptr;
}

RenderDevice::~RenderDevice() {
  text_.reset();
  liquids_.clear();
  for (Gradient& g : gradients_) {
    if (g.image) cairo_surface_destroy(g.image);
  }
  *alive_ = false;
  FreeCanvas();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 RenderDevice::PixelSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

Vec2 RenderDevice::WindowSize() const {
  if (!window_) return PixelSize();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::string RenderDevice::RendererName() const {
  if (!renderer_) return "cairo";
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "cairo";
  return std::string("cairo on ") + (info.name ? info.name : "unknown");
}

void RenderDevice::SetAntialias(bool on) {
  antialias_ = on;
  ApplyAntialias();
}

void RenderDevice::SetEdgeQuality(EdgeQuality q) {
  edges_ = q;
  ApplyAntialias();
}

void RenderDevice::ApplyAntialias() {
  if (!cr_) return;
  cairo_antialias_t mode = edges_ == EdgeQuality::Fast   ? CAIRO_ANTIALIAS_FAST
                           : edges_ == EdgeQuality::Good ? CAIRO_ANTIALIAS_GOOD
                                                         : CAIRO_ANTIALIAS_DEFAULT;
  cairo_set_antialias(cr_, antialias_ ? mode : CAIRO_ANTIALIAS_NONE);
}

// ---------------------------------------------------------------- frame

void RenderDevice::Clear(Color c) {
  if (Skip(Box{0, 0, static_cast<float>(width_), static_cast<float>(height_)}, 16, c)) return;
  cairo_save(cr_);
  cairo_reset_clip(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void RenderDevice::UploadFrame() {
  cairo_surface_flush(canvas_);
  SDL_UpdateTexture(frame_, nullptr, cairo_image_surface_get_data(canvas_), cairo_image_surface_get_stride(canvas_));
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
}

void RenderDevice::Present() {
  if (!window_) {
    shownValid_ = false;
    cairo_surface_flush(canvas_);
    return;
  }
  UploadFrame();
  shownValid_ = false;  // drawn without a plan: what is on the canvas is not noted
  SDL_RenderPresent(renderer_);
  // A resized window gets a canvas of its new size for the next frame.
  SyncCanvasToRenderer();
}

std::vector<uint8_t> RenderDevice::ReadPixels() {
  std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
  if (px.empty()) return {};
  if (!window_) {
    CairoImageToRGBA(canvas_, px.data());
    return px;
  }
  // The window's own picture: what the renderer shows after the upload, not the canvas.
  UploadFrame();
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), width_ * 4) != 0) {
    LogError(std::string("render: cannot read pixels: ") + SDL_GetError());
    return {};
  }
  return px;
}

std::vector<uint8_t> RenderDevice::ReadShownPixels() {
  SDL_RendererInfo info;
  if (!window_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return {};
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || !surface->format || surface->w != width_ || surface->h != height_) return {};
  const Uint32 format = surface->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return {};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
  std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                        static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
    uint8_t* out = px.data() + static_cast<size_t>(y) * width_ * 4;
    for (int x = 0; x < width_; ++x) {
      out[4 * x] = static_cast<uint8_t>(row[x] >> 16);
      out[4 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[4 * x + 2] = static_cast<uint8_t>(row[x]);
      out[4 * x + 3] = 255;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return px;
}

bool RenderDevice::SavePNG(const std::string& path, std::string* error) {
  std::vector<uint8_t> px = ReadPixels();
  int w = width_, h = height_;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    LogError("render: " + why);
    return false;
  };
  if (px.empty()) return fail("nothing to save to " + path);
  // A screenshot is opaque: RGB24, written by cairo's own PNG writer.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return fail("cannot make a picture of " + std::to_string(w) + "x" + std::to_string(h));
  }
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = px.data() + size_t(y) * w * 4;
    auto* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * stride);
    for (int x = 0; x < w; ++x)
      out[x] = 0xff000000u | (uint32_t(in[4 * x]) << 16) | (uint32_t(in[4 * x + 1]) << 8) | in[4 * x + 2];
  }
  cairo_surface_mark_dirty(s);
  cairo_status_t rc = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (rc != CAIRO_STATUS_SUCCESS) return fail("cannot write " + path + ": " + cairo_status_to_string(rc));
  return true;
}

// ---------------------------------------------------------------- changed regions

RenderDevice::Box RenderDevice::BoxOf(const std::vector<Vec2>& pts, float grow) {
  Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Vec2& p : pts) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  return b.Grown(grow);
}

RenderDevice::Box RenderDevice::BoxTurned(Vec2 c, float w, float h, float rot, float grow) {
  const float hw = 0.5f * w + grow, hh = 0.5f * h + grow;
  if (rot == 0) return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  const double a = Rad(rot);
  const float cs = static_cast<float>(std::fabs(std::cos(a))), sn = static_cast<float>(std::fabs(std::sin(a)));
  const float ex = hw * cs + hh * sn, ey = hw * sn + hh * cs;
  return {c.x - ex, c.y - ey, c.x + ex, c.y + ey};
}

RenderDevice::Box RenderDevice::BoxOfEllipse(Vec2 c, float rx, float ry, float rot, float grow) {
  if (rot == 0) return {c.x - rx - grow, c.y - ry - grow, c.x + rx + grow, c.y + ry + grow};
  const double a = Rad(rot);
  const double cs = std::cos(a), sn = std::sin(a);
  const float ex = static_cast<float>(std::sqrt(rx * rx * cs * cs + ry * ry * sn * sn)) + grow;
  const float ey = static_cast<float>(std::sqrt(rx * rx * sn * sn + ry * ry * cs * cs)) + grow;
  return {c.x - ex, c.y - ey, c.x + ex, c.y + ey};
}

RenderDevice::Box RenderDevice::ClipBox() const {
  Box frame{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  if (clips_.empty()) return frame;
  const Rect& r = clips_.back();
  return {std::max(frame.x0, r.x), std::max(frame.y0, r.y), std::min(frame.x1, r.x + r.w), std::min(frame.y1, r.y + r.h)};
}

void RenderDevice::Record(const Box& box, uint64_t hash) {
  // Two pixels of slack for edge coverage, then whole pixels inside the clip.
  const Box c = ClipBox();
  Box b{std::floor(std::max(box.x0 - kSlack, c.x0)), std::floor(std::max(box.y0 - kSlack, c.y0)),
        std::ceil(std::min(box.x1 + kSlack, c.x1)), std::ceil(std::min(box.y1 + kSlack, c.y1))};
  if (b.Empty() || !std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) return;
  Hash h;
  h.value = hash;
  h.Add(c.x0).Add(c.y0).Add(c.x1).Add(c.y1);
  plan_.push_back({h.value, b});
}

void RenderDevice::BeginPlan() {
  plan_.clear();
  planning_ = true;
  preparing_ = true;
}

const std::vector<Rect>& RenderDevice::EndPlan() {
  planning_ = false;
  preparing_ = false;
  dirty_.clear();
  const float fw = static_cast<float>(width_), fh = static_cast<float>(height_);
  const Rect whole{0, 0, fw, fh};
  if (!shownValid_) {
    dirty_.push_back(whole);
    return dirty_;
  }
  // Draws found in one frame and not the other changed the pixels they cover; draws in both
  // must keep their order, or what covers what may have changed.
  std::unordered_map<uint64_t, int> count;
  std::vector<Box> boxes;
  std::vector<uint64_t> keptShown, keptPlan;
  for (const Note& n : plan_) ++count[n.hash];
  for (const Note& n : shown_) {
    auto it = count.find(n.hash);
    if (it != count.end() && it->second > 0) {
      --it->second;
      keptShown.push_back(n.hash);
    } else {
      boxes.push_back(n.box);
    }
  }
  count.clear();
  for (const Note& n : shown_) ++count[n.hash];
  for (const Note& n : plan_) {
    auto it = count.find(n.hash);
    if (it != count.end() && it->second > 0) {
      --it->second;
      keptPlan.push_back(n.hash);
    } else {
      boxes.push_back(n.box);
    }
  }
  if (keptShown != keptPlan) {
    dirty_.push_back(whole);
    return dirty_;
  }
  // Overlapping or near boxes become one, until none overlap: one pass draws them all, and a
  // pixel in two of them would be blended twice. A dozen at most, else the nearest pairs join.
  constexpr float kNear = 8;
  constexpr size_t kMaxRects = 12;
  auto mergeNear = [&boxes] {
    bool merged = true;
    while (merged) {
      merged = false;
      for (size_t i = 0; i < boxes.size() && !merged; ++i)
        for (size_t j = i + 1; j < boxes.size() && !merged; ++j)
          if (Intersects(boxes[i].Grown(kNear), boxes[j])) {
            boxes[i] = Union(boxes[i], boxes[j]);
            boxes.erase(boxes.begin() + static_cast<long>(j));
            merged = true;
          }
    }
  };
  mergeNear();
  while (boxes.size() > kMaxRects) {
    size_t bi = 0, bj = 1;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        Box u = Union(boxes[i], boxes[j]);
        float grow = (u.x1 - u.x0) * (u.y1 - u.y0);
        if (grow < best) best = grow, bi = i, bj = j;
      }
    boxes[bi] = Union(boxes[bi], boxes[bj]);
    boxes.erase(boxes.begin() + static_cast<long>(bj));
    mergeNear();  // the union may reach a third box
  }
  float area = 0;
  for (const Box& b : boxes) area += (b.x1 - b.x0) * (b.y1 - b.y0);
  if (area > 0.5f * fw * fh) {
    dirty_.push_back(whole);
    return dirty_;
  }
  for (const Box& b : boxes) dirty_.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
  return dirty_;
}

// cairo trims strokes and rounded shapes to the clip before it fills them, which moves the
// coverage of the clip's last pixels: a pass draws on a scratch frame (see PassClipFor), and
// only its rects are copied to the canvas.
namespace {
constexpr float kPassMargin = 2;  // pixels round each rect: a picture's filtering
}  // namespace

// cairo cuts a shape's edges where they cross the clip, which moves their coverage along the
// whole edge: shapes are drawn unclipped (as in a full draw) and whole, pictures (images, text,
// the background, a clear) keep their pixels under any clip and paint only the pass's boxes.
bool RenderDevice::PassClipFor(const Box& box, int op) {
  if (!InPass(box)) return false;
  const bool picture = op == 13 || op == 14 || op == 15 || op == 16;
  const uint64_t want = picture ? kPassRegion : 0;
  if (want != passClip_) {
    passClip_ = want;
    ApplyClip();
  }
  return true;
}

bool RenderDevice::InPass(const Box& box) const {
  if (!Intersects(box, ClipBox())) return false;
  for (const Box& r : passReach_)
    if (Intersects(box, r)) return true;
  return false;
}

void RenderDevice::BeginDirtyPass(const std::vector<Rect>& rects) {
  passWhole_ = rects.size() == 1 && rects[0].x <= 0 && rects[0].y <= 0 && rects[0].x + rects[0].w >= width_ &&
               rects[0].y + rects[0].h >= height_;
  if (passWhole_) return;  // a plain draw of the whole canvas
  if (!scratch_) {
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    scratchCr_ = cairo_create(scratch_);
    cairo_set_tolerance(scratchCr_, kTolerance);
    cairo_set_line_cap(scratchCr_, CAIRO_LINE_CAP_BUTT);
  }
  std::swap(canvas_, scratch_);
  std::swap(cr_, scratchCr_);
  ApplyAntialias();
  passRects_.clear();
  passReach_.clear();
  const float fw = static_cast<float>(width_), fh = static_cast<float>(height_);
  for (const Rect& r : rects) {
    const Box b{std::clamp(std::round(r.x), 0.0f, fw), std::clamp(std::round(r.y), 0.0f, fh),
                std::clamp(std::round(r.x + r.w), 0.0f, fw), std::clamp(std::round(r.y + r.h), 0.0f, fh)};
    if (b.Empty()) continue;
    passRects_.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    const Box g = b.Grown(kPassMargin);
    passReach_.push_back(g);
  }
  dirtyPass_ = true;
  passClip_ = kPassRegion;
  ApplyClip();
}

void RenderDevice::EndDirtyPass() {
  if (passWhole_) {
    passWhole_ = false;
    return;
  }
  dirtyPass_ = false;
  ApplyClip();
  std::swap(canvas_, scratch_);
  std::swap(cr_, scratchCr_);
  cairo_surface_flush(scratch_);
  cairo_surface_flush(canvas_);
  const int stride = cairo_image_surface_get_stride(canvas_);
  const uint8_t* from = cairo_image_surface_get_data(scratch_);
  uint8_t* to = cairo_image_surface_get_data(canvas_);
  for (const Rect& r : passRects_) {
    const long x0 = static_cast<long>(r.x), y0 = static_cast<long>(r.y);
    const long x1 = static_cast<long>(r.x + r.w), y1 = static_cast<long>(r.y + r.h);
    for (long y = y0; y < y1; ++y)
      std::memcpy(to + y * stride + x0 * 4, from + y * stride + x0 * 4, static_cast<size_t>(x1 - x0) * 4);
    cairo_surface_mark_dirty_rectangle(canvas_, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                       static_cast<int>(y1 - y0));
  }
  passRects_.clear();
  passReach_.clear();
}

void RenderDevice::PresentRects(const std::vector<Rect>& rects) {
  shown_.swap(plan_);
  shownValid_ = true;
  if (!window_) {
    cairo_surface_flush(canvas_);
    return;
  }
  const bool whole = rects.size() == 1 && rects[0].x <= 0 && rects[0].y <= 0 && rects[0].w >= width_ && rects[0].h >= height_;
  SDL_RendererInfo info;
  const bool software = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (whole || !software) {
    // A GPU renderer's back buffer is not kept between frames: the whole texture is shown,
    // only the changed parts of it uploaded.
    cairo_surface_flush(canvas_);
    const uint8_t* data = cairo_image_surface_get_data(canvas_);
    const int stride = cairo_image_surface_get_stride(canvas_);
    for (const Rect& r : rects) {
      SDL_Rect a{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
      SDL_UpdateTexture(frame_, &a, data + static_cast<size_t>(a.y) * stride + static_cast<size_t>(a.x) * 4, stride);
    }
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  } else if (PresentToWindowSurface(rects)) {
    ++presentedPartly_;
    ++presented_;
    return;
  } else {
    // The software renderer draws on the window's own surface, which keeps the rest.
    cairo_surface_flush(canvas_);
    const uint8_t* data = cairo_image_surface_get_data(canvas_);
    const int stride = cairo_image_surface_get_stride(canvas_);
    for (const Rect& r : rects) {
      SDL_Rect a{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
      SDL_UpdateTexture(frame_, &a, data + static_cast<size_t>(a.y) * stride + static_cast<size_t>(a.x) * 4, stride);
      SDL_RenderCopy(renderer_, frame_, &a, &a);
    }
    ++presentedPartly_;
  }
  ++presented_;
  SDL_RenderPresent(renderer_);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w > 0 && h > 0 && (w != width_ || h != height_)) {
    std::string why;
    if (!MakeCanvas(w, h, &why)) LogError("render: " + why);
  }
}

// The software renderer's texture is a copy of the canvas, copied again onto the window's
// surface, and its present sends the whole window: the changed rects go straight onto that
// surface (same pixel layout as the canvas) and only they are sent. False: not that layout, or
// the surface is not the canvas's size (a resize under way); the caller presents as before.
bool RenderDevice::PresentToWindowSurface(const std::vector<Rect>& rects) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w != width_ || surface->h != height_ || !surface->format) return false;
  const Uint32 format = surface->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  cairo_surface_flush(canvas_);
  const uint8_t* data = cairo_image_surface_get_data(canvas_);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(canvas_));
  auto* to = static_cast<uint8_t*>(surface->pixels);
  const size_t pitch = static_cast<size_t>(surface->pitch);
  std::vector<SDL_Rect> sent;
  sent.reserve(rects.size());
  for (const Rect& r : rects) {
    const int x0 = std::clamp(static_cast<int>(r.x), 0, width_), y0 = std::clamp(static_cast<int>(r.y), 0, height_);
    const int x1 = std::clamp(static_cast<int>(r.x + r.w), 0, width_), y1 = std::clamp(static_cast<int>(r.y + r.h), 0, height_);
    if (x1 <= x0 || y1 <= y0) continue;
    for (int y = y0; y < y1; ++y)
      std::memcpy(to + static_cast<size_t>(y) * pitch + static_cast<size_t>(x0) * 4,
                  data + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4, static_cast<size_t>(x1 - x0) * 4);
    sent.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (sent.empty()) return true;
  if (SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) != 0) {
    LogError(std::string("render: cannot show the changed rects: ") + SDL_GetError());
    return false;
  }
  surfaceDirect_ = true;
  return true;
}

std::string RenderDevice::PresentPath() const {
  std::string path = RendererName();
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
    path += (info.flags & SDL_RENDERER_SOFTWARE) ? " (software)" : " (accelerated)";
  return path + ", changed regions only" + (surfaceDirect_ ? ", straight to the window" : "");
}

// ---------------------------------------------------------------- clipping

void RenderDevice::PushClip(Rect r) {
  if (!clips_.empty()) {
    const Rect& t = clips_.back();
    float x0 = std::max(r.x, t.x), y0 = std::max(r.y, t.y);
    float x1 = std::min(r.x + r.w, t.x + t.w), y1 = std::min(r.y + r.h, t.y + t.h);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(r);
  ApplyClip();
}

void RenderDevice::PopClip() {
  if (clips_.empty()) {
    LogError("render: PopClip without PushClip");
    return;
  }
  clips_.pop_back();
  ApplyClip();
}

void RenderDevice::ApplyClip() {
  if (!cr_) return;
  cairo_reset_clip(cr_);
  clipEmpty_ = false;
  if (dirtyPass_ && passClip_ == kPassRegion && !passReach_.empty()) {
    // Whole pixels, so cairo keeps the boxes as a region rather than a mask.
    auto add = [this](const Box& b) {
      const double x0 = std::max(0.0f, b.x0), y0 = std::max(0.0f, b.y0);
      const double x1 = std::min(static_cast<float>(width_), b.x1), y1 = std::min(static_cast<float>(height_), b.y1);
      if (x1 > x0 && y1 > y0) cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    };
    if (passClip_ == kPassRegion) {
      cairo_new_path(cr_);
      for (const Box& b : passReach_) add(b);
      cairo_clip(cr_);
    }
  }
  if (clips_.empty()) return;
  const Rect& r = clips_.back();
  // Whole pixels: a pixel-aligned clip is a plain box for cairo, not a mask.
  long x0 = std::lround(r.x), y0 = std::lround(r.y), x1 = std::lround(r.x + r.w), y1 = std::lround(r.y + r.h);
  clipEmpty_ = x1 <= x0 || y1 <= y0;
  if (clipEmpty_) return;
  cairo_rectangle(cr_, static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0),
                  static_cast<double>(y1 - y0));
  cairo_clip(cr_);
}

// ---------------------------------------------------------------- paths

void RenderDevice::PathContour(const std::vector<Vec2>& pts, bool closed) {
  cairo_new_path(cr_);
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) cairo_move_to(cr_, pts[i].x, pts[i].y);
    else cairo_line_to(cr_, pts[i].x, pts[i].y);
  }
  if (closed) cairo_close_path(cr_);
}

void RenderDevice::PathRoundedRect(Vec2 c, Vec2 size, float radius, float rot) {
  double w = std::fabs(size.x), h = std::fabs(size.y);
  double r = std::clamp(static_cast<double>(radius), 0.0, std::min(w, h) / 2);
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  if (rot != 0) cairo_rotate(cr_, Rad(rot));
  double x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
  if (r <= 0.01) {
    cairo_rectangle(cr_, x0, y0, w, h);
  } else {
    cairo_arc(cr_, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_arc(cr_, x1 - r, y1 - r, r, 0, kPi / 2);
    cairo_arc(cr_, x0 + r, y1 - r, r, kPi / 2, kPi);
    cairo_arc(cr_, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr_);
  }
  cairo_restore(cr_);
}

void RenderDevice::PathEllipse(Vec2 c, float rx, float ry, float rot) {
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  if (rot != 0) cairo_rotate(cr_, Rad(rot));
  cairo_scale(cr_, rx, ry);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void RenderDevice::PathCapsule(Vec2 a, Vec2 b, float radius) {
  cairo_new_path(cr_);
  double ang = std::atan2(b.y - a.y, b.x - a.x);
  cairo_arc(cr_, b.x, b.y, radius, ang - kPi / 2, ang + kPi / 2);
  cairo_arc(cr_, a.x, a.y, radius, ang + kPi / 2, ang + 3 * kPi / 2);
  cairo_close_path(cr_);
}

void RenderDevice::FillPath(Color c) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_fill(cr_);
}

void RenderDevice::StrokePath(float width, Color c, bool closed) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_set_line_width(cr_, width);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr_, closed ? 3.0 : 2.0);
  cairo_stroke(cr_);
}

// ---------------------------------------------------------------- shapes

void RenderDevice::FillRect(Rect r, Color c) {
  if (clipEmpty_ || !Visible(c) || !(r.w > 0) || !(r.h > 0)) return;
  if (Skip(BoxOf(r), 1, r, c)) return;
  if (FillPixelBox(r, c)) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
  FillPath(c);
}

// Pixels written here must be what cairo would write: onto the canvas as it stands, with no
// transform and plain "over".
bool RenderDevice::PlainTarget() {
  if (!directPixels_ || !canvas_) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0) return false;
  return cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER;
}

// The whole pixels of [x0, x1) x [y0, y1) that drawing may touch: inside the frame and the
// clip (whole pixels, as ApplyClip gives it to cairo). Empty unless x0 < x1 and y0 < y1;
// callers pass no NaN.
RenderDevice::PixelRect RenderDevice::WritablePixels(double x0, double y0, double x1, double y1) const {
  double bx0 = 0, by0 = 0, bx1 = width_, by1 = height_;
  if (!clips_.empty()) {
    const Rect& k = clips_.back();
    bx0 = std::max(bx0, static_cast<double>(std::lround(k.x)));
    by0 = std::max(by0, static_cast<double>(std::lround(k.y)));
    bx1 = std::min(bx1, static_cast<double>(std::lround(k.x + k.w)));
    by1 = std::min(by1, static_cast<double>(std::lround(k.y + k.h)));
  }
  bx1 = std::max(bx0, bx1);  // a clip off the frame: nothing
  by1 = std::max(by0, by1);
  // Clamped while still doubles: a box reaching far off the frame (or to infinity) has no long.
  auto cut = [](double v, double lo, double hi) { return static_cast<long>(std::clamp(v, lo, hi)); };
  return {cut(std::floor(x0), bx0, bx1), cut(std::floor(y0), by0, by1), cut(std::ceil(x1), bx0, bx1),
          cut(std::ceil(y1), by0, by1)};
}

// A big rect on whole pixels (a page's dim) blended here, row by row, with cairo's own
// colour and sums: cairo would do the same per row, only four pixels at a time.
bool RenderDevice::FillPixelBox(Rect r, Color c) {
  constexpr double kMinPixels = 16384;
  double x0 = r.x, y0 = r.y, x1 = x0 + r.w, y1 = y0 + r.h;
  if ((x1 - x0) * (y1 - y0) < kMinPixels) return false;
  if (std::floor(x0) != x0 || std::floor(y0) != y0 || std::floor(x1) != x1 || std::floor(y1) != y1) return false;
  if (!PlainTarget()) return false;
  const uint32_t px = SolidPixelOf(c.r, c.g, c.b, c.a);
  if (px == 0) return true;
  auto fill = [&](const PixelRect& box) {
    const long ix0 = box.x0, iy0 = box.y0, ix1 = box.x1, iy1 = box.y1;
    if (ix1 <= ix0 || iy1 <= iy0) return;
    cairo_surface_flush(canvas_);
    uint8_t* data = cairo_image_surface_get_data(canvas_);
    const int stride = cairo_image_surface_get_stride(canvas_);
    for (long y = iy0; y < iy1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
      FillOver(row + ix0, row + ix1, px);
    }
    cairo_surface_mark_dirty_rectangle(canvas_, static_cast<int>(ix0), static_cast<int>(iy0),
                                       static_cast<int>(ix1 - ix0), static_cast<int>(iy1 - iy0));
  };
  if (!dirtyPass_) {
    fill(WritablePixels(x0, y0, x1, y1));
    return true;
  }
  // Only the pass's own rects (disjoint), not all the box between them.
  for (const Rect& k : passRects_)
    fill(WritablePixels(std::max<double>(x0, k.x), std::max<double>(y0, k.y), std::min<double>(x1, k.x + k.w),
                        std::min<double>(y1, k.y + k.h)));
  return true;
}

// ---------------------------------------------------------------- specks

// A spark (a short line and a dot) costs cairo some 35,000 instructions in path, stroke and
// compositing set-up for a few dozen pixels; a lava level throws hundreds a frame. Shapes
// that small are drawn here instead: each pixel's coverage comes from its centre's distance
// to the shape's edge (a one-pixel ramp, the box filter's answer for a straight edge), and
// is blended with cairo's own colour and sums. Cairo's fast edges sample a 4 x 4 grid, so
// an edge pixel may come out a few levels apart; the shapes look the same.
namespace {
constexpr float kSmallDisc = 6;       // px: the largest radius drawn here
constexpr float kSmallSegment = 32;   // px: the longest line drawn here
constexpr float kSmallWidth = 8;      // px: the widest line drawn here
inline float Ramp(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }
}  // namespace

template <class Coverage>
bool RenderDevice::BlendCoverage(float x0, float y0, float x1, float y1, Color color, float alphaScale,
                                 Coverage coverage) {
  const uint32_t px = SolidPixelOf(color.r, color.g, color.b, color.a * alphaScale);
  const PixelRect box = WritablePixels(x0, y0, x1, y1);
  const long ix0 = box.x0, iy0 = box.y0, ix1 = box.x1, iy1 = box.y1;
  if (px == 0 || ix1 <= ix0 || iy1 <= iy0) return true;
  cairo_surface_flush(canvas_);
  uint8_t* data = cairo_image_surface_get_data(canvas_);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(canvas_));
  for (long y = iy0; y < iy1; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const float cy = static_cast<float>(y) + 0.5f;
    for (long x = ix0; x < ix1; ++x) {
      const float cov = coverage(static_cast<float>(x) + 0.5f, cy);
      const auto m = static_cast<uint32_t>(cov * 255.0f + 0.5f);
      if (m == 0) continue;
      row[x] = OverPixel(m >= 255 ? px : ScalePixel(px, m), row[x]);
    }
  }
  cairo_surface_mark_dirty_rectangle(canvas_, static_cast<int>(ix0), static_cast<int>(iy0), static_cast<int>(ix1 - ix0),
                                     static_cast<int>(iy1 - iy0));
  return true;
}

bool RenderDevice::FillSmallDisc(Vec2 c, float r, Color color) {
  if (!(r <= kSmallDisc) || !std::isfinite(c.x) || !std::isfinite(c.y) || !antialias_ || !PlainTarget()) return false;
  // Under a pixel the ramp would outweigh the disc: a one-pixel disc, fainter, lays down the
  // small one's ink.
  float alphaScale = 1;
  if (r < 1) {
    alphaScale = r * r;
    r = 1;
  }
  const float reach = r + 1;
  return BlendCoverage(c.x - reach, c.y - reach, c.x + reach, c.y + reach, color, alphaScale, [&](float x, float y) {
    const float dx = x - c.x, dy = y - c.y;
    return Ramp(std::sqrt(dx * dx + dy * dy) - r);
  });
}

// Discs and ellipses bigger than specks, row by row: the pixels wholly inside are blended as
// one run (cairo's colour and sums, so they come out as cairo's), the edge pixels by their
// distance to the edge, worked out from the ellipse's equation (its value over its slope).
// Cairo composites a translucent shape span by span with much set-up per span; a level's
// big ellipses (caves, shadows, bubbles) cost it a sixth of a frame.
bool RenderDevice::FillEllipseDirect(Vec2 c, float rx, float ry, float rotDeg, Color color) {
  // The distance ramp holds where the edge bends gently over a pixel; slivers with sharp ends
  // (the tightest bend of an ellipse is minor^2 / major) are left to cairo.
  constexpr double kTightestBend = 2.0;  // px
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(rx) || !std::isfinite(ry) ||
      !std::isfinite(rotDeg) || !antialias_)
    return false;
  const double lo = std::min(rx, ry), hi = std::max(rx, ry);
  if (!(lo * lo >= kTightestBend * hi) || !PlainTarget()) return false;
  const double t = Rad(rotDeg), cs = std::cos(t), sn = std::sin(t);
  // The ellipse turned by t: Q(dx, dy) = A dx^2 + B dx dy + C dy^2, 1 on its edge.
  const double ix = 1.0 / (static_cast<double>(rx) * rx), iy = 1.0 / (static_cast<double>(ry) * ry);
  const double A = cs * cs * ix + sn * sn * iy, B = 2 * cs * sn * (ix - iy), C = sn * sn * ix + cs * cs * iy;
  // Where the line at dy crosses the edge: [left, right] in dx; false when it misses.
  auto cross = [&](double dy, double& left, double& right) {
    const double disc = B * B * dy * dy - 4 * A * (C * dy * dy - 1);
    if (disc < 0) return false;
    const double root = std::sqrt(disc);
    left = (-B * dy - root) / (2 * A);
    right = (-B * dy + root) / (2 * A);
    return true;
  };
  // The leftmost and rightmost points lie at dy = +-tipY (where dQ/ddx = 0).
  const double tipY = 1.0 / std::sqrt(C - B * B / (4 * A));
  const PixelRect box = WritablePixels(c.x - hi - 1, c.y - hi - 1, c.x + hi + 1, c.y + hi + 1);
  const uint32_t px = SolidPixelOf(color.r, color.g, color.b, color.a);
  if (px == 0 || box.x1 <= box.x0 || box.y1 <= box.y0) return true;
  cairo_surface_flush(canvas_);
  uint8_t* data = cairo_image_surface_get_data(canvas_);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(canvas_));
  auto coverage = [&](double dx, double dy) {
    const double q = A * dx * dx + B * dx * dy + C * dy * dy;
    const double gx = 2 * A * dx + B * dy, gy = B * dx + 2 * C * dy;
    const double g = std::sqrt(q), slope = std::sqrt(gx * gx + gy * gy);
    if (slope <= 0) return 1.0f;  // the centre
    return Ramp(static_cast<float>(2 * g * (g - 1) / slope));
  };
  long y0 = box.y1, y1 = box.y0;  // rows written, for the dirty mark
  for (long y = box.y0; y < box.y1; ++y) {
    // The strip between the row's top and bottom lines.
    const double top = static_cast<double>(y) - c.y, bottom = top + 1;
    double lt = 0, rt = 0, lb = 0, rb = 0;
    const bool hitTop = cross(top, lt, rt), hitBottom = cross(bottom, lb, rb);
    double left = std::numeric_limits<double>::infinity(), right = -left;
    if (hitTop) left = lt, right = rt;
    if (hitBottom) left = std::min(left, lb), right = std::max(right, rb);
    for (double tip : {-tipY, tipY})
      if (tip > top && tip < bottom) {
        double l, r;
        if (cross(tip, l, r)) left = std::min(left, l), right = std::max(right, r);
      }
    if (!(left <= right)) continue;  // the strip misses the ellipse
    const long x0 = std::max(box.x0, static_cast<long>(std::floor(c.x + left)));
    const long x1 = std::min(box.x1, static_cast<long>(std::ceil(c.x + right)));
    if (x1 <= x0) continue;
    // A pixel whose four corners are in is wholly in (the ellipse is convex).
    long in0 = x1, in1 = x1;
    if (hitTop && hitBottom) {
      in0 = std::clamp(static_cast<long>(std::ceil(c.x + std::max(lt, lb))), x0, x1);
      in1 = std::clamp(static_cast<long>(std::floor(c.x + std::min(rt, rb))), in0, x1);
    }
    const double dy = top + 0.5;
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    auto edgePixels = [&](long from, long to) {
      for (long x = from; x < to; ++x) {
        const auto m = static_cast<uint32_t>(coverage(static_cast<double>(x) + 0.5 - c.x, dy) * 255.0f + 0.5f);
        if (m != 0) row[x] = OverPixel(m >= 255 ? px : ScalePixel(px, m), row[x]);
      }
    };
    edgePixels(x0, in0);
    if (in1 > in0) FillOver(row + in0, row + in1, px);
    edgePixels(in1, x1);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y + 1);
  }
  if (y1 > y0)
    cairo_surface_mark_dirty_rectangle(canvas_, static_cast<int>(box.x0), static_cast<int>(y0),
                                       static_cast<int>(box.x1 - box.x0), static_cast<int>(y1 - y0));
  return true;
}

// A line with butt ends, as DrawPolyline strokes it.
bool RenderDevice::DrawSmallSegment(Vec2 a, Vec2 b, float w, Color color) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len >= 1 && len <= kSmallSegment && w <= kSmallWidth) || !antialias_ || !PlainTarget()) return false;
  float alphaScale = 1;
  if (w < 1) {  // a hairline: one pixel wide, fainter, the same ink
    alphaScale = w;
    w = 1;
  }
  const float ux = dx / len, uy = dy / len, half = w * 0.5f;
  const float reach = half + 1;
  return BlendCoverage(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
                       std::max(a.y, b.y) + reach, color, alphaScale, [&](float x, float y) {
                         const float px = x - a.x, py = y - a.y;
                         const float along = px * ux + py * uy, across = std::fabs(px * uy - py * ux);
                         return Ramp(across - half) * Ramp(std::max(-along, along - len));
                       });
}

void RenderDevice::FillVerticalGradient(Rect r, Color top, Color bottom) {
  if (clipEmpty_ || !(r.w > 0) || !(r.h > 0) || (!Visible(top) && !Visible(bottom))) return;
  // A background is the same every frame: its rows are worked out once, then copied.
  int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
  int w = static_cast<int>(std::ceil(r.x + r.w)) - x, h = static_cast<int>(std::ceil(r.y + r.h)) - y;
  if (w > 16384 || h > 16384) return;
  uint32_t kt = Packed(top), kb = Packed(bottom);
  Gradient* g = nullptr;
  for (Gradient& c : gradients_)
    if (c.image && c.x == x && c.y == y && c.w == w && c.h == h && c.top == kt && c.bottom == kb) g = &c;
  if (!g) {
    std::swap(gradients_[0], gradients_[1]);  // the older one makes way
    g = &gradients_[0];
    if (g->image) cairo_surface_destroy(g->image);
    bool opaque = top.a >= 0.999f && bottom.a >= 0.999f;
    g->image = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    *g = {x, y, w, h, kt, kb, g->image};
    cairo_surface_flush(g->image);
    uint8_t* data = cairo_image_surface_get_data(g->image);
    int stride = cairo_image_surface_get_stride(g->image);
    for (int j = 0; j < h; ++j) {
      float t = Clamp01((static_cast<float>(y + j) + 0.5f - r.y) / r.h);
      Color c = Color::Lerp(top, bottom, t);
      uint32_t a = ToByte(c.a);
      uint32_t px = (a << 24) | (uint32_t{ToByte(c.r * c.a)} << 16) | (uint32_t{ToByte(c.g * c.a)} << 8) |
                    ToByte(c.b * c.a);
      uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(j) * stride);
      std::fill(row, row + w, px);
    }
    cairo_surface_mark_dirty(g->image);
  }
  if (Skip(BoxOf(r), 15, r, top, bottom)) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
  cairo_clip(cr_);
  cairo_set_source_surface(cr_, g->image, x, y);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void RenderDevice::FillRoundedRect(Rect r, float radius, Color c) {
  FillRotatedRoundedRect({r.x + r.w / 2, r.y + r.h / 2}, {r.w, r.h}, radius, 0, c);
}
void RenderDevice::FillRotatedRect(Vec2 center, Vec2 size, float rot, Color c) {
  FillRotatedRoundedRect(center, size, 0, rot, c);
}
void RenderDevice::FillRotatedRoundedRect(Vec2 center, Vec2 size, float radius, float rot, Color c) {
  if (clipEmpty_ || !Visible(c) || !(size.x > 0) || !(size.y > 0)) return;
  if (Skip(BoxTurned(center, size.x, size.y, rot, 0), 2, center, size, radius, rot, c)) return;
  PathRoundedRect(center, size, radius, rot);
  FillPath(c);
}
void RenderDevice::FillCircle(Vec2 center, float radius, Color c) {
  if (clipEmpty_ || !Visible(c) || !(radius > 0)) return;
  if (Skip(BoxAround(center, radius), 3, center, radius, c)) return;
  if (FillSmallDisc(center, radius, c)) return;
  if (FillEllipseDirect(center, radius, radius, 0, c)) return;
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * kPi);
  FillPath(c);
}
void RenderDevice::FillEllipse(Vec2 center, float rx, float ry, float rot, Color c) {
  if (clipEmpty_ || !Visible(c) || !(rx > 0) || !(ry > 0)) return;
  if (Skip(BoxOfEllipse(center, rx, ry, rot, 0), 4, center, rx, ry, rot, c)) return;
  if (FillEllipseDirect(center, rx, ry, rot, c)) return;
  PathEllipse(center, rx, ry, rot);
  FillPath(c);
}
void RenderDevice::FillPolygon(const std::vector<Vec2>& pts, Color c) {
  if (clipEmpty_ || !Visible(c) || pts.size() < 3 || !Finite(pts)) return;
  if (Skip(BoxOf(pts, 0), 5, pts, c)) return;
  PathContour(pts, true);
  FillPath(c);
}
void RenderDevice::FillCapsule(Vec2 a, Vec2 b, float radius, Color c) {
  if (clipEmpty_ || !Visible(c) || !(radius > 0)) return;
  if (Skip(BoxOf({a, b}, radius), 6, a, b, radius, c)) return;
  PathCapsule(a, b, radius);
  FillPath(c);
}

void RenderDevice::StrokeRoundedRect(Rect r, float radius, float w, Color c) {
  StrokeRotatedRoundedRect({r.x + r.w / 2, r.y + r.h / 2}, {r.w, r.h}, radius, 0, w, c);
}
void RenderDevice::StrokeRotatedRect(Vec2 center, Vec2 size, float rot, float w, Color c) {
  StrokeRotatedRoundedRect(center, size, 0, rot, w, c);
}
void RenderDevice::StrokeRotatedRoundedRect(Vec2 center, Vec2 size, float radius, float rot, float w, Color c) {
  if (clipEmpty_ || !Visible(c) || !(w > 0) || !(size.x > 0) || !(size.y > 0)) return;
  if (Skip(BoxTurned(center, size.x, size.y, rot, w), 7, center, size, radius, rot, w, c)) return;
  PathRoundedRect(center, size, radius, rot);
  StrokePath(w, c, true);
}
void RenderDevice::StrokeCircle(Vec2 center, float radius, float w, Color c) {
  if (clipEmpty_ || !Visible(c) || !(w > 0) || !(radius > 0)) return;
  if (Skip(BoxAround(center, radius + w), 8, center, radius, w, c)) return;
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * kPi);
  cairo_close_path(cr_);
  StrokePath(w, c, true);
}
void RenderDevice::StrokeEllipse(Vec2 center, float rx, float ry, float rot, float w, Color c) {
  if (clipEmpty_ || !Visible(c) || !(w > 0) || !(rx > 0) || !(ry > 0)) return;
  if (Skip(BoxOfEllipse(center, rx, ry, rot, w), 9, center, rx, ry, rot, w, c)) return;
  PathEllipse(center, rx, ry, rot);
  StrokePath(w, c, true);
}
void RenderDevice::StrokePolygon(const std::vector<Vec2>& pts, float w, Color c) {
  if (clipEmpty_ || !Visible(c) || !(w > 0) || pts.size() < 3 || !Finite(pts)) return;
  if (Skip(BoxOf(pts, 5 * w), 10, pts, w, c)) return;
  PathContour(pts, true);
  StrokePath(w, c, true);
}
void RenderDevice::StrokeCapsule(Vec2 a, Vec2 b, float radius, float w, Color c) {
  if (clipEmpty_ || !Visible(c) || !(w > 0) || !(radius > 0)) return;
  if (Skip(BoxOf({a, b}, radius + w), 11, a, b, radius, w, c)) return;
  PathCapsule(a, b, radius);
  StrokePath(w, c, true);
}
void RenderDevice::DrawLine(Vec2 a, Vec2 b, float w, Color c) { DrawPolyline({a, b}, w, c, false); }
void RenderDevice::DrawPolyline(const std::vector<Vec2>& pts, float w, Color c, bool closed) {
  if (clipEmpty_ || !Visible(c) || !(w > 0) || pts.size() < 2 || !Finite(pts)) return;
  if (Skip(BoxOf(pts, 5 * w), 12, pts, w, c, closed)) return;
  if (pts.size() == 2 && DrawSmallSegment(pts[0], pts[1], w, c)) return;
  PathContour(pts, closed);
  StrokePath(w, c, closed);
}

// ---------------------------------------------------------------- images

TexturePtr RenderDevice::Wrap(cairo_surface_t* s) {
  return TexturePtr(new Texture(s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), alive_));
}

TexturePtr RenderDevice::LoadTexture(const std::string& path) {
  auto it = textureByPath_.find(path);
  if (it != textureByPath_.end()) {
    if (TexturePtr t = it->second.lock()) return t;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    LogError("render: cannot load image " + path + ": cannot open the file");
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string error;
  cairo_surface_t* image = ImageFromPng(bytes.data(), bytes.size(), 8192, error);
  if (!image) {
    LogError("render: cannot load image " + path + ": " + error);
    return nullptr;
  }
  TexturePtr tex = Wrap(image);
  textureByPath_[path] = tex;
  return tex;
}

TexturePtr RenderDevice::LoadTextureFromMemory(const void* data, size_t size, int maxSide) {
  if (!data || size == 0 || size > (64u << 20)) {
    LogError("render: image data empty or too large");
    return nullptr;
  }
  std::string error;
  cairo_surface_t* image = ImageFromPng(data, size, maxSide, error);
  if (!image) {
    LogError("render: cannot decode image: " + error);
    return nullptr;
  }
  return Wrap(image);
}

TexturePtr RenderDevice::CreateTexture(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || !rgba) {
    LogError("render: bad texture size or data");
    return nullptr;
  }
  cairo_surface_t* image = CairoImageFromPixels(rgba, width, height, width * 4, PixelOrder::RGBA);
  if (!image) {
    LogError("render: cannot make texture");
    return nullptr;
  }
  return Wrap(image);
}

cairo_surface_t* RenderDevice::Tinted(const Texture& t, Color tint) {
  uint32_t key = Packed({tint.r, tint.g, tint.b, 1});
  if (key == 0xffffffffu) return t.surface_;
  Texture& m = const_cast<Texture&>(t);
  if (m.tinted_ && m.tintKey_ == key) return m.tinted_;
  if (m.tinted_) cairo_surface_destroy(m.tinted_);
  int w = t.width_, h = t.height_;
  m.tinted_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  m.tintKey_ = key;
  cairo_surface_flush(t.surface_);
  const uint8_t* src = cairo_image_surface_get_data(t.surface_);
  uint8_t* dst = cairo_image_surface_get_data(m.tinted_);
  int ss = cairo_image_surface_get_stride(t.surface_), ds = cairo_image_surface_get_stride(m.tinted_);
  uint32_t tr = key >> 24, tg = (key >> 16) & 255, tb = (key >> 8) & 255;
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * ss);
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * ds);
    for (int x = 0; x < w; ++x) {
      uint32_t v = in[x];
      uint32_t r = ((v >> 16) & 255) * tr / 255, g = ((v >> 8) & 255) * tg / 255, b = (v & 255) * tb / 255;
      out[x] = (v & 0xff000000u) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(m.tinted_);
  return m.tinted_;
}

void RenderDevice::DrawImage(const Texture* texture, Rect dst, float rot, Color tint, float alpha, const Rect* src,
                             bool flipX, bool flipY) {
  if (!texture || !texture->surface_ || !texture->alive_ || texture->alive_ != alive_ || clipEmpty_) return;
  float a = Clamp01(tint.a * alpha);
  if (a <= 0.002f || dst.w == 0 || dst.h == 0 || !std::isfinite(dst.w) || !std::isfinite(dst.h)) return;
  if (preparing_) Tinted(*texture, tint);
  const Rect srcRect = src ? *src : Rect{-1, -1, -1, -1};
  if (Skip(BoxAround({dst.x + dst.w / 2, dst.y + dst.h / 2}, 0.5f * std::hypot(dst.w, dst.h)), 13,
           static_cast<const void*>(texture), dst, rot, tint, alpha, srcRect, flipX, flipY))
    return;
  Rect s = src ? *src : Rect{0, 0, static_cast<float>(texture->width_), static_cast<float>(texture->height_)};
  if (!(s.w > 0) || !(s.h > 0)) return;
  // Negative sizes mirror, as a sprite with negative scale does.
  double sx = dst.w / s.w * (flipX ? -1 : 1), sy = dst.h / s.h * (flipY ? -1 : 1);
  cairo_save(cr_);
  cairo_translate(cr_, dst.x + dst.w / 2, dst.y + dst.h / 2);
  if (rot != 0) cairo_rotate(cr_, Rad(rot));
  cairo_scale(cr_, sx, sy);
  cairo_set_source_surface(cr_, Tinted(*texture, tint), -s.x - s.w / 2, -s.y - s.h / 2);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);  // averages when shrinking
  cairo_new_path(cr_);
  cairo_rectangle(cr_, -s.w / 2, -s.h / 2, s.w, s.h);
  if (a >= 0.999f) {
    cairo_fill(cr_);
  } else {
    cairo_clip(cr_);
    cairo_paint_with_alpha(cr_, a);
  }
  cairo_restore(cr_);
}

// ---------------------------------------------------------------- text

Rect RenderDevice::DrawText(std::string_view text, float fontSize, bool bold, Vec2 pos, TextAlignH ah, TextAlignV av,
                            Color color, Color outlineColor, float outlineWidth) {
  if (clipEmpty_ || text.empty() || !(fontSize >= 1.0f) || color.a <= 0.002f) return {};
  int size = static_cast<int>(std::lround(fontSize));
  int outline = outlineColor.a > 0.002f ? static_cast<int>(std::lround(std::max(outlineWidth, 0.0f))) : 0;
  const TextCache::Entry* e = text_->Get(text, size, bold, color, outlineColor, outline, ah);
  if (!e) return {};
  float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
  float x = pos.x - (ah == TextAlignH::Center ? w / 2 : ah == TextAlignH::Right ? w : 0);
  float y = pos.y - (av == TextAlignV::Middle ? h / 2 : av == TextAlignV::Bottom ? h : 0);
  // Whole pixels keep glyphs crisp (and the copy a plain blend).
  Rect d{std::round(x), std::round(y), w, h};
  if (Skip(BoxOf(d), 14, text, size, bold, d, color, outlineColor, outline)) return d;
  cairo_set_source_surface(cr_, e->image, d.x, d.y);
  if (color.a >= 0.999f) cairo_paint(cr_);
  else cairo_paint_with_alpha(cr_, color.a);
  return d;
}

Vec2 RenderDevice::MeasureText(std::string_view text, float fontSize, bool bold, float outlineWidth) {
  if (!(fontSize >= 1.0f)) return {};
  return text_->Measure(text, static_cast<int>(std::lround(fontSize)), bold,
                        static_cast<int>(std::lround(std::max(outlineWidth, 0.0f))));
}

// ---------------------------------------------------------------- liquid

void RenderDevice::SetLiquidCellSize(int px) {
  px = std::clamp(px, 1, 8);
  if (px == liquidCell_) return;
  liquidCell_ = px;
  liquids_.clear();
  openLiquid_ = nullptr;
}

const LiquidField* RenderDevice::LiquidLayer(int id) const {
  auto it = liquids_.find(id);
  return it == liquids_.end() ? nullptr : &it->second->field;
}

void RenderDevice::BeginLiquid(int id, int cellPx) {
  if (openLiquid_) LogError("render: BeginLiquid before EndLiquid; earlier drops dropped");
  if (preparing_) {
    openLiquid_ = nullptr;  // a liquid has nothing to make ahead
    planLiquid_ = {kNoBox, Hash{}.Add(17).Add(id).Add(cellPx)};
    return;
  }
  planLiquid_.box = kNoBox;
  int cell = cellPx > 0 ? std::clamp(cellPx, 1, 16) : liquidCell_;
  auto& slot = liquids_[id];
  if (!slot || slot->cell != cell) slot = std::make_unique<Liquid>(cell);
  openLiquid_ = slot.get();
  openLiquid_->field.Begin();
}

void RenderDevice::AddLiquidDrop(Vec2 center, float radiusPx) {
  if (openLiquid_) openLiquid_->field.AddDrop(center, radiusPx);
  if (radiusPx > 0 && std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(radiusPx)) {
    planLiquid_.box = Union(planLiquid_.box, BoxAround(center, radiusPx));
    if (planning_) planLiquid_.hash.Add(center).Add(radiusPx);
  }
}

void RenderDevice::AddLiquidMark(const LiquidMark& mark) {
  if (openLiquid_) openLiquid_->field.AddMark(mark);
}

void RenderDevice::EndLiquid(Color body, Color rim, LiquidStyle style) {
  Liquid* l = openLiquid_;
  openLiquid_ = nullptr;
  if (planning_ && !clipEmpty_ && !planLiquid_.box.Empty()) {
    // The surface and its rim stay within a few cells of the drops.
    Box b = planLiquid_.box.Grown(static_cast<float>(2 * liquidCell_ + 16));
    Record(b, planLiquid_.hash.Add(body).Add(rim).Add(static_cast<int>(style)).value);
  }
  if (!l || l->field.DropCount() == 0 || Culled()) return;
  const Box reach = planLiquid_.box.Grown(static_cast<float>(2 * l->cell + 16));
  if (dirtyPass_ && !InPass(reach)) return;
  // The field blends its colours straight into the frame (cairo's own pixel format and
  // "over"), inside the clip, touching only pixels that hold liquid.
  LiquidTarget t;
  cairo_surface_flush(canvas_);
  t.pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(canvas_));
  t.stride = cairo_image_surface_get_stride(canvas_) / 4;
  t.width = width_;
  t.height = height_;
  t.clipX1 = width_;
  t.clipY1 = height_;
  if (!clips_.empty()) {
    const Rect& r = clips_.back();  // whole pixels, as ApplyClip hands them to cairo
    t.clipX0 = static_cast<int>(std::lround(r.x));
    t.clipY0 = static_cast<int>(std::lround(r.y));
    t.clipX1 = static_cast<int>(std::lround(r.x + r.w));
    t.clipY1 = static_cast<int>(std::lround(r.y + r.h));
  }
  auto draw = [&](const LiquidTarget& in) {
    LiquidBox box = l->field.Draw(in, body, rim, style);
    if (!box.Empty()) cairo_surface_mark_dirty_rectangle(canvas_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    if (l->field.MarkCount() > 0) DrawLiquidMarks(*l, in, style);
  };
  if (!dirtyPass_) {
    draw(t);
    return;
  }
  // Each of the pass's rects the liquid reaches (disjoint: no pixel is blended twice); the
  // field is worked out once and kept while the drops stay.
  for (const Rect& k : passRects_) {
    if (!Intersects(reach, BoxOf(k))) continue;
    LiquidTarget part = t;
    part.clipX0 = std::max(t.clipX0, static_cast<int>(k.x));
    part.clipY0 = std::max(t.clipY0, static_cast<int>(k.y));
    part.clipX1 = std::min(t.clipX1, static_cast<int>(k.x + k.w));
    part.clipY1 = std::min(t.clipY1, static_cast<int>(k.y + k.h));
    if (part.clipX1 > part.clipX0 && part.clipY1 > part.clipY0) draw(part);
  }
}

void RenderDevice::DrawLiquidMarks(Liquid& l, const LiquidTarget& t, LiquidStyle style) {
  LiquidBox box = l.field.DrawMarks(t, style);
  if (!box.Empty()) cairo_surface_mark_dirty_rectangle(canvas_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

bool RenderDevice::SetFullScreen(bool on) {
  if (!window_) return false;
  if (on == fullScreen_) return true;
  if (on) {
    if (!EnterDesktopFullScreen()) return false;
  } else {
    LeaveFullScreen();
  }
  fullScreen_ = on;
  SyncCanvasToRenderer();
  return true;
}

// The display's size for a full-screen window: SDL's desktop full screen where the window
// manager carries it out; with no window manager X leaves the window as it was while the
// renderer takes the display's size, so then the window itself is moved over the display.
bool RenderDevice::EnterDesktopFullScreen() {
  SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  SDL_Rect display{};
  int index = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
    LogError(std::string("full screen: no display bounds: ") + SDL_GetError());
    return false;
  }
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    LogError(std::string("full screen: ") + SDL_GetError());
    return false;
  }
  coverWindow_ = false;
  if (WaitForWindowSize(display.w, display.h)) return true;
  LogInfo("full screen: the window manager did not resize the window; covering the display instead");
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
  coverWindow_ = true;
  WaitForWindowSize(display.w, display.h);
  return true;
}

void RenderDevice::LeaveFullScreen() {
  if (coverWindow_) SDL_SetWindowBordered(window_, SDL_TRUE);
  else SDL_SetWindowFullscreen(window_, 0);
  coverWindow_ = false;
  if (windowedW_ > 0 && windowedH_ > 0) {
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    WaitForWindowSize(windowedW_, windowedH_);
  }
}

// The X server answers a resize a little later: wait for it (at most a quarter second).
bool RenderDevice::WaitForWindowSize(int w, int h) {
  for (int i = 0; i < 25; ++i) {
    SDL_PumpEvents();
    int cw = 0, ch = 0;
    if (!ServerWindowSize(window_, cw, ch)) SDL_GetWindowSize(window_, &cw, &ch);
    if (cw == w && ch == h) return true;
    SDL_Delay(10);
  }
  return false;
}

void RenderDevice::SyncCanvasToRenderer() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w > 0 && h > 0 && (w != width_ || h != height_)) {
    std::string why;
    if (!MakeCanvas(w, h, &why)) LogError("render: " + why);
  }
}

Vec2 RenderDevice::WindowedSize() const {
  if (!window_) return PixelSize();
  if (fullScreen_ && windowedW_ > 0) return {static_cast<float>(windowedW_), static_cast<float>(windowedH_)};
  return WindowSize();
}

void RenderDevice::SetWindowedSize(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return;
  if (fullScreen_) {
    windowedW_ = width;
    windowedH_ = height;
    return;
  }
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  WaitForWindowSize(width, height);
  SyncCanvasToRenderer();
}

}  // namespace pf
