/*
 * Draws 2D shapes, images, text and liquid layers through an SDL renderer, into either a window or
 * an offscreen RGBA surface. Shapes become point contours that are cleaned, given miter vectors
 * where needed and appended as triangles to one shared vertex and index batch. Flush hands that
 * batch to SDL; code that draws directly, moves the clip or reads pixels calls it first, so
 * results appear in call order. Textures share an alive flag with their device, so one may outlive
 * it. Liquid drops count only between BeginLiquid and EndLiquid.
 */
#include "platform/render_device.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render_shapes.h"

namespace pf {
namespace {

constexpr float kFeather = 1.0f;  // px of alpha ramp on shape edges

// Adding 0.5 before the cast rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128. The clamp comes
// first because casting an out-of-range float to Uint8 is undefined.
inline Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); }
inline SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Outward miter vectors (unit normal scaled so offset edges stay parallel) for each vertex.
// For open lines "outward" is the left side of travel; ends get the plain segment normal.
void Miters(const std::vector<Vec2>& p, bool closed, float maxScale, std::vector<Vec2>* out) {
  size_t n = p.size();
  out->resize(n);
  // A closed outline may wind either way. Flipping the sign for negative area keeps the miters
  // pointing out of the shape, which the feather ring in FillContour relies on.
  float orient = closed && SignedArea2(p) < 0 ? -1.0f : 1.0f;
  auto normal = [&](size_t a, size_t b) {
    Vec2 e = (p[b] - p[a]).Normalized();
    // Turns the edge direction by a quarter turn: an edge running right, (1, 0), gives (0, -1),
    // which is up on a y-down screen.
    return Vec2{e.y, -e.x} * orient;
  };
  for (size_t i = 0; i < n; ++i) {
    bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    Vec2 np = hasPrev ? normal((i + n - 1) % n, i) : Vec2{};
    Vec2 nn = hasNext ? normal(i, (i + 1) % n) : Vec2{};
    // An end of an open line has one neighbour only, so the missing normal copies the other and
    // the miter becomes that segment's plain normal.
    if (!hasPrev) np = nn;
    if (!hasNext) nn = np;
    Vec2 m = (np + nn).Normalized();
    if (m.SqrLength() < 0.5f) m = nn.SqrLength() > 0.5f ? nn : np;  // reversal: no sensible miter
    // d is the cosine of half the turn at the vertex, and 1/d restores the full offset distance. A
    // right-angle corner has d = 0.707 and scale 1.414; a needle-sharp one would shoot far out, so
    // the scale stops at maxScale.
    float d = Vec2::Dot(m, nn);
    float scale = d > 1.0f / maxScale ? 1.0f / d : maxScale;
    (*out)[i] = m * scale;
  }
}

// Drops consecutive duplicates (and a closing duplicate) that would give zero-length edges.
std::vector<Vec2> Cleaned(const std::vector<Vec2>& pts, bool closed) {
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const Vec2& p : pts) {
    // One NaN or infinite coordinate rejects the whole outline: the empty result fails the
    // point-count checks in FillContour and StrokeContour, so nothing reaches the batch.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    // The limit is a squared length, so points closer than 0.0001 px merge. Each point is compared
    // with the last one kept, not with its raw predecessor.
    if (out.empty() || (out.back() - p).SqrLength() > 1e-8f) out.push_back(p);
  }
  if (closed && out.size() > 1 && (out.back() - out.front()).SqrLength() <= 1e-8f) out.pop_back();
  return out;
}

// Just above the alpha that rounds to zero: 0.002 * 255 + 0.5 = 1.01, so colours that pass get an
// alpha byte of at least 1. A NaN alpha fails the comparison and counts as invisible.
bool Visible(Color c) { return c.a > 0.002f; }

// The software rasteriser walks each triangle's bounding box, so long edges are split and
// convex shapes are cut into thin zig-zag bands: a plain fan would make every triangle span
// the whole shape and cost its area many times over.
constexpr float kMaxEdgePx = 48.0f;

std::vector<Vec2> Subdivided(const std::vector<Vec2>& pts, bool closed) {
  std::vector<Vec2> out;
  size_t n = pts.size();
  out.reserve(n + 8);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(pts[i]);
    // The last point of an open line starts no edge. On a closed outline it continues to the
    // modulo below, which splits the edge back to the first point.
    if (!closed && i + 1 == n) break;
    Vec2 a = pts[i], b = pts[(i + 1) % n];
    // Dividing into parts + 1 pieces keeps each below the limit: a 100 px edge gives parts = 2 and
    // new points at 1/3 and 2/3, so pieces of 33.3 px. Edges under 48 px give 0 and stay whole.
    int parts = static_cast<int>((b - a).Length() / kMaxEdgePx);
    for (int k = 1; k <= parts; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / (parts + 1)));
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- textures

Texture::~Texture() {
  // Once the device is gone its renderer has already freed every texture it made.
  if (tex_ && alive_ && *alive_) SDL_DestroyTexture(tex_);
}

// ---------------------------------------------------------------- life cycle

RenderDevice::RenderDevice() = default;

// Builds the device step by step and returns null on failure, with the reason logged and, if error
// is given, stored there. The half-built device is released by its destructor, which checks each
// handle before freeing it.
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
  d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!d->surface_) return fail(std::string("cannot create surface: ") + SDL_GetError());
  d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
  if (!d->renderer_) return fail(std::string("cannot create software renderer: ") + SDL_GetError());
  std::string why;
  if (!d->Init(&why)) return fail(why);
  return d;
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
  // Set only after the subsystem has started, so the destructor balances a successful
  // SDL_InitSubSystem and not a failed one.
  d->videoInit_ = true;
  d->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d->window_) return fail(std::string("cannot create window: ") + SDL_GetError());
  if (!o.forceSoftware) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, flags);
  }
  // Reached with no renderer both when software was asked for and when the accelerated one could
  // not be made, so a machine without usable acceleration still gets a window.
  if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!d->renderer_) return fail(std::string("cannot create renderer: ") + SDL_GetError());
  std::string why;
  if (!d->Init(&why)) return fail(why);
  LogInfo("render: window " + std::to_string(o.width) + "x" + std::to_string(o.height) + " on " + d->RendererName());
  return d;
}

// Needs renderer_ to be set already: the text cache is built on it and its name selects the
// batching mode. Both factories call this last and discard the device if it fails.
bool RenderDevice::Init(std::string* error) {
  if (SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) != 0) {
    *error = std::string("renderer cannot blend: ") + SDL_GetError();
    return false;
  }
  text_ = std::make_unique<TextCache>(renderer_);
  // SDL reports its software renderer under exactly this name. BeginBatch uses the flag to decide
  // whether opaque batches are worth a separate draw call.
  softwareRenderer_ = RendererName() == "software";
  // Clearing a vector keeps its capacity, so this storage is reused from batch to batch after each
  // Flush.
  verts_.reserve(1 << 14);
  indices_.reserve(1 << 15);
  return true;
}

RenderDevice::~RenderDevice() {
  // Teardown runs from dependants to owners: the text cache and liquid textures go while the
  // renderer still exists, then the alive flag drops so that surviving Texture objects skip their
  // own destroy call. The surface and window outlive the renderer that draws into them, and the
  // video subsystem stops last.
  text_.reset();
  for (auto& [id, l] : liquids_) {
    if (l->texture) SDL_DestroyTexture(l->texture);
  }
  liquids_.clear();
  *alive_ = false;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 RenderDevice::PixelSize() const {
  // Stays 0 x 0 if SDL cannot report the size, which ReadPixels turns into an empty result.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 RenderDevice::WindowSize() const {
  // An offscreen device has no window, so its pixel size stands in. With a high-DPI window the two
  // sizes can differ, as SDL gives the window size in screen units and the output size in pixels.
  if (!window_) return PixelSize();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::string RenderDevice::RendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return info.name ? info.name : "unknown";
}

// ---------------------------------------------------------------- frame

void RenderDevice::Flush() {
  if (indices_.empty()) {
    verts_.clear();
    return;
  }
  // With an empty clip the batch is discarded, not drawn: ApplyClip leaves SDL's previous clip
  // rectangle in place in that case, so submitting would paint in the wrong area.
  if (!clipEmpty_) {
    SDL_SetRenderDrawBlendMode(renderer_, batchOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (SDL_RenderGeometry(renderer_, nullptr, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                           static_cast<int>(indices_.size())) != 0) {
      // A failed batch is logged and then cleared like any other, so it is not retried with the
      // next shapes.
      LogError(std::string("render: geometry failed: ") + SDL_GetError());
    }
  }
  verts_.clear();
  indices_.clear();
  batchOpaque_ = false;
}

void RenderDevice::BeginBatch(bool opaque) {
  // Only the software renderer gains from opaque batches (it blends each blended triangle
  // through a temporary surface); elsewhere one blended batch keeps the draw calls few.
  opaque = opaque && softwareRenderer_;
  // The blend mode applies to a whole batch, so pending triangles must go out before it changes.
  // Because this may empty verts_, callers must read their base index after calling BeginBatch,
  // not before.
  if (opaque != batchOpaque_ && !indices_.empty()) Flush();
  batchOpaque_ = opaque;
}

void RenderDevice::Clear(Color c) {
  // Pending shapes belong before the clear. Left in the batch, they would be drawn later, on top
  // of the cleared picture.
  Flush();
  SDL_Color s = ToSdl(c);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
  // Clearing ignores the clip rect on some renderers but not others: make it uniform.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  ApplyClip();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void RenderDevice::Present() {
  Flush();
  // An offscreen surface has nothing to swap, so it only needs SDL's own queued commands carried
  // out.
  if (window_) SDL_RenderPresent(renderer_);
  else SDL_RenderFlush(renderer_);
}

// Returns tightly packed RGBA rows, top to bottom, w * 4 bytes each. An empty vector means
// failure, and SavePNG relies on that.
std::vector<uint8_t> RenderDevice::ReadPixels() {
  Flush();
  SDL_RenderFlush(renderer_);
  Vec2 size = PixelSize();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  if (w <= 0 || h <= 0) return {};
  // Read the whole target whatever the clip is.
  SDL_RenderSetClipRect(renderer_, nullptr);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
  ApplyClip();
  if (rc != 0) {
    LogError(std::string("render: cannot read pixels: ") + SDL_GetError());
    return {};
  }
  return px;
}

bool RenderDevice::SavePNG(const std::string& path, std::string* error) {
  std::vector<uint8_t> px = ReadPixels();
  Vec2 size = PixelSize();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    LogError("render: " + why);
    return false;
  };
  if (px.empty()) return fail("nothing to save to " + path);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // a screenshot is opaque
  // The surface borrows the pixel memory instead of copying it, so px has to stay alive and
  // unresized until the surface is freed.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return fail(std::string("cannot wrap pixels: ") + SDL_GetError());
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return fail("cannot write " + path + ": " + IMG_GetError());
  return true;
}

// ---------------------------------------------------------------- clipping

void RenderDevice::PushClip(Rect r) {
  // Shapes already batched were issued under the old clip and must be drawn before it changes;
  // PopClip flushes for the same reason.
  Flush();
  if (!clips_.empty()) {
    const Rect& t = clips_.back();
    // Stores the overlap with the enclosing clip, so the top entry alone is the effective clip.
    // Pushing {50, 50, 100, 100} inside {0, 0, 100, 100} stores {50, 50, 50, 50}; rectangles that
    // do not meet get a zero width or height instead of a negative one.
    float x0 = std::max(r.x, t.x), y0 = std::max(r.y, t.y);
    float x1 = std::min(r.x + r.w, t.x + t.w), y1 = std::min(r.y + r.h, t.y + t.h);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(r);
  ApplyClip();
}

void RenderDevice::PopClip() {
  Flush();
  if (clips_.empty()) {
    LogError("render: PopClip without PushClip");
    return;
  }
  clips_.pop_back();
  ApplyClip();
}

void RenderDevice::ApplyClip() {
  if (clips_.empty()) {
    clipEmpty_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const Rect& r = clips_.back();
  // Rounds the edges rather than the size, so neighbouring clips meet without a gap or overlap.
  // With x = 0.4 and w = 10.2 the right edge 10.6 becomes 11, which is also where a clip starting
  // at 10.6 begins.
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
  // An empty clip would read as "no clip" to SDL: skip drawing instead.
  clipEmpty_ = x1 <= x0 || y1 <= y0;
  if (clipEmpty_) return;
  SDL_Rect sr{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &sr);
}

// ---------------------------------------------------------------- tessellation

void RenderDevice::AddVertex(Vec2 p, Color c) {
  SDL_Vertex v;
  v.position = {p.x, p.y};
  v.color = ToSdl(c);
  v.tex_coord = {0, 0};
  verts_.push_back(v);
}

// Joins two rows of n vertices each, given by the index of their first vertex. segs = n wraps the
// last quad round to vertex 0 for a ring, while segs = n - 1 leaves an open strip. With rows at 0
// and 4, the first quad becomes triangles 0,4,5 and, in the second pass, 0,5,1.
void RenderDevice::AddStrip(int rowA, int rowB, int n, int segs) {
  // First triangles of every quad, then the second ones: two triangles of one quad never
  // follow each other, so SDL's software path cannot mistake a slanted quad for a rect.
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < segs; ++i) {
      int j = (i + 1) % n;
      if (half == 0) indices_.insert(indices_.end(), {rowA + i, rowB + i, rowB + j});
      else indices_.insert(indices_.end(), {rowA + i, rowB + j, rowA + j});
    }
  }
}

void RenderDevice::FillContour(const std::vector<Vec2>& raw, Color color, bool convex) {
  if (Culled() || !Visible(color)) return;
  std::vector<Vec2> pts = Cleaned(raw, true);
  if (pts.size() < 3) return;
  scratchTris_.clear();
  // A true argument is the caller's promise and skips the test. A false one is only a "don't
  // know", so a convex polygon still gets the cheaper band path.
  if (!convex) convex = IsConvex(pts);
  // Convex outlines alone are split; other outlines go to Triangulate with their original points.
  if (convex) pts = Subdivided(pts, true);
  if (!convex && !Triangulate(pts, &scratchTris_)) {
    LogError("render: polygon outline crosses itself; drawn as a fan");
    convex = true;
  }
  const int n = static_cast<int>(pts.size());
  BeginBatch(color.a >= 0.999f);
  // Read after BeginBatch, which may have flushed and restarted vertex numbering at zero.
  int base = static_cast<int>(verts_.size());
  if (antialias_) {
    Miters(pts, true, 3.0f, &scratchMiters_);
    // Pulls the solid part in by half the feather. The ring below ends half a feather outside, so
    // the one-pixel ramp is centred on the true edge and the shape keeps its apparent size.
    for (int i = 0; i < n; ++i) AddVertex(pts[i] - scratchMiters_[i] * (kFeather * 0.5f), color);
  } else {
    for (int i = 0; i < n; ++i) AddVertex(pts[i], color);
  }
  if (convex) {
    // Zig-zag between the two ends of the outline, emitted as every other band and then the
    // rest: SDL's software path takes two consecutive triangles sharing an edge with only two
    // distinct x values for an axis-aligned rect, which these bands are not.
    size_t first = indices_.size();
    // Each step uses up one outline point, alternating ends, and n points give n - 2 triangles.
    // For n = 6 they are 0,1,5, then 1,4,5, then 1,2,4, then 2,3,4, and the loop stops with lo = 2
    // and hi = 3.
    int lo = 0, hi = n - 1;
    bool fromLo = true;
    while (hi - lo >= 2) {
      if (fromLo) {
        indices_.insert(indices_.end(), {base + lo, base + lo + 1, base + hi});
        ++lo;
      } else {
        indices_.insert(indices_.end(), {base + lo, base + hi - 1, base + hi});
        --hi;
      }
      fromLo = !fromLo;
    }
    size_t count = (indices_.size() - first) / 3;
    // The scratch list is free to hold the bands here, since triangulation output is used only on
    // the other branch. For the six-point case, the order written back is bands 0, 2, 1, 3.
    scratchTris_.assign(indices_.begin() + first, indices_.end());
    indices_.resize(first);
    for (int parity = 0; parity < 2; ++parity) {
      for (size_t t = parity; t < count; t += 2) {
        indices_.insert(indices_.end(), scratchTris_.begin() + 3 * t, scratchTris_.begin() + 3 * t + 3);
      }
    }
  } else {
    // Triangulation indices count from the start of pts, so they are shifted to where this shape's
    // vertices begin in the shared batch.
    for (int t : scratchTris_) indices_.push_back(base + t);
  }
  if (antialias_) {
    // The feather ring: from the shape's colour on the inner outline to clear outside.
    BeginBatch(false);
    // Keeps the colour channels and drops only alpha, so the edge fades out without darkening
    // towards black.
    Color clear = color;
    clear.a = 0;
    // When the interior went out in its own opaque batch, repeat the inner outline here.
    if (static_cast<int>(verts_.size()) != base + n) {
      for (int i = 0; i < n; ++i) AddVertex(pts[i] - scratchMiters_[i] * (kFeather * 0.5f), color);
    }
    // In both cases the last n vertices are the inner outline: either the interior's own, still in
    // the batch, or the copies just added.
    int inner = static_cast<int>(verts_.size()) - n;
    int outer = static_cast<int>(verts_.size());
    for (int i = 0; i < n; ++i) AddVertex(pts[i] + scratchMiters_[i] * (kFeather * 0.5f), clear);
    AddStrip(inner, outer, n, n);
  }
}

void RenderDevice::StrokeContour(const std::vector<Vec2>& raw, bool closed, float width, Color color) {
  // Written as a negated comparison so that a NaN width is rejected along with zero and negative
  // ones.
  if (Culled() || !Visible(color) || !(width > 0)) return;
  std::vector<Vec2> pts = Cleaned(raw, closed);
  if (pts.size() < 2 || (closed && pts.size() < 3)) return;
  pts = Subdivided(pts, closed);
  const int n = static_cast<int>(pts.size());
  Miters(pts, closed, closed ? 3.0f : 2.0f, &scratchMiters_);
  // Rows across the line, from the outer to the inner side.
  float hw = width * 0.5f;
  float offs[4];
  Color cols[4];
  int rows = 0;
  Color clear = color;
  clear.a = 0;
  if (antialias_) {
    // The ramp is centred on the line's edge, half inside and half outside. A width of 4 gives hw
    // = 2, core = 1.5 and rows at 2.5, 1.5, -1.5 and -2.5: 3 px solid plus two ramps worth half a
    // pixel each, 4 px in all.
    float core = std::max(hw - kFeather * 0.5f, 0.0f);
    Color c = color;
    // Below one pixel the core is zero and the ramps keep their full width, so alpha carries the
    // thickness: a 0.5 px line is drawn at half strength.
    if (width < kFeather) c.a *= width / kFeather;  // hairlines fade instead of thinning
    offs[0] = core + kFeather; cols[0] = clear;
    offs[1] = core;            cols[1] = c;
    offs[2] = -core;           cols[2] = c;
    offs[3] = -core - kFeather; cols[3] = clear;
    rows = 4;
  } else {
    offs[0] = hw; cols[0] = color;
    offs[1] = -hw; cols[1] = color;
    rows = 2;
  }
  BeginBatch(false);
  const int base = static_cast<int>(verts_.size());
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < n; ++i) AddVertex(pts[i] + scratchMiters_[i] * offs[r], cols[r]);
  }
  // A closed line has one segment per point, including the one back to the start; an open line has
  // one fewer.
  int segs = closed ? n : n - 1;
  for (int r = 0; r + 1 < rows; ++r) {
    // For widths up to one feather both middle rows lie on the centre line, so the strip between
    // them would hold only triangles without area.
    if (antialias_ && r == 1 && offs[1] == 0.0f) continue;  // zero-width core
    int a = base + r * n, b = base + (r + 1) * n;
    AddStrip(a, b, n, segs);
  }
}

// ---------------------------------------------------------------- shapes

void RenderDevice::FillRect(Rect r, Color c) {
  FillContour({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, c, true);
}

void RenderDevice::FillVerticalGradient(Rect r, Color top, Color bottom) {
  if (Culled() || r.w <= 0 || r.h <= 0) return;
  // The rows below go straight to SDL and bypass the batch, so earlier shapes must be drawn first
  // to stay underneath.
  Flush();
  // Runs of rows with the same 8-bit colour as plain rects: far cheaper on the software
  // renderer than interpolated triangles over a whole screen.
  int y0 = static_cast<int>(std::floor(r.y)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  int runStart = y0;
  SDL_Color run{};
  auto colorAt = [&](int y) {
    // Samples at the row's centre. The clamp matters for fractional positions: with r.y = 0.7 the
    // first row is 0, its centre 0.5 lies above the rectangle and t would be negative.
    float t = Clamp01((static_cast<float>(y) + 0.5f - r.y) / r.h);
    return ToSdl(Color::Lerp(top, bottom, t));
  };
  auto emit = [&](int from, int to, SDL_Color c) {
    if (to <= from || c.a == 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    // Rows are whole pixels but the rectangle need not be, so the first and last runs are trimmed
    // back to its real edges.
    float fy0 = std::max(static_cast<float>(from), r.y), fy1 = std::min(static_cast<float>(to), r.y + r.h);
    SDL_FRect fr{r.x, fy0, r.w, fy1 - fy0};
    SDL_RenderFillRectF(renderer_, &fr);
  };
  run = colorAt(y0);
  for (int y = y0 + 1; y < y1; ++y) {
    SDL_Color c = colorAt(y);
    if (c.r != run.r || c.g != run.g || c.b != run.b || c.a != run.a) {
      emit(runStart, y, run);
      runStart = y;
      run = c;
    }
  }
  // A run is emitted when the colour changes, and nothing follows the last one, so it is sent
  // here. A gradient of one flat colour consists of this single run.
  emit(runStart, y1, run);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void RenderDevice::FillRoundedRect(Rect r, float radius, Color c) {
  FillContour(RoundedRectPoints({r.x + r.w / 2, r.y + r.h / 2}, {r.w, r.h}, radius, 0), c, true);
}
void RenderDevice::FillRotatedRect(Vec2 center, Vec2 size, float rot, Color c) {
  FillContour(RectPoints(center, size, rot), c, true);
}
void RenderDevice::FillRotatedRoundedRect(Vec2 center, Vec2 size, float radius, float rot, Color c) {
  FillContour(RoundedRectPoints(center, size, radius, rot), c, true);
}
void RenderDevice::FillCircle(Vec2 center, float radius, Color c) {
  if (radius > 0) FillContour(EllipsePoints(center, radius, radius, 0), c, true);
}
void RenderDevice::FillEllipse(Vec2 center, float rx, float ry, float rot, Color c) {
  if (rx > 0 && ry > 0) FillContour(EllipsePoints(center, rx, ry, rot), c, true);
}
// The one fill that cannot promise a convex outline, so FillContour tests it and triangulates if
// needed.
void RenderDevice::FillPolygon(const std::vector<Vec2>& pts, Color c) { FillContour(pts, c, false); }
void RenderDevice::FillCapsule(Vec2 a, Vec2 b, float radius, Color c) {
  if (radius > 0) FillContour(CapsulePoints(a, b, radius), c, true);
}

void RenderDevice::StrokeRect(Rect r, float w, Color c) {
  StrokeContour({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, true, w, c);
}
void RenderDevice::StrokeRoundedRect(Rect r, float radius, float w, Color c) {
  StrokeContour(RoundedRectPoints({r.x + r.w / 2, r.y + r.h / 2}, {r.w, r.h}, radius, 0), true, w, c);
}
void RenderDevice::StrokeRotatedRect(Vec2 center, Vec2 size, float rot, float w, Color c) {
  StrokeContour(RectPoints(center, size, rot), true, w, c);
}
void RenderDevice::StrokeRotatedRoundedRect(Vec2 center, Vec2 size, float radius, float rot, float w, Color c) {
  StrokeContour(RoundedRectPoints(center, size, radius, rot), true, w, c);
}
void RenderDevice::StrokeCircle(Vec2 center, float radius, float w, Color c) {
  if (radius > 0) StrokeContour(EllipsePoints(center, radius, radius, 0), true, w, c);
}
void RenderDevice::StrokeEllipse(Vec2 center, float rx, float ry, float rot, float w, Color c) {
  if (rx > 0 && ry > 0) StrokeContour(EllipsePoints(center, rx, ry, rot), true, w, c);
}
void RenderDevice::StrokePolygon(const std::vector<Vec2>& pts, float w, Color c) { StrokeContour(pts, true, w, c); }
void RenderDevice::StrokeCapsule(Vec2 a, Vec2 b, float radius, float w, Color c) {
  if (radius > 0) StrokeContour(CapsulePoints(a, b, radius), true, w, c);
}
// If both ends coincide, cleaning leaves one point and nothing is drawn, not even a dot.
void RenderDevice::DrawLine(Vec2 a, Vec2 b, float w, Color c) { StrokeContour({a, b}, false, w, c); }
void RenderDevice::DrawPolyline(const std::vector<Vec2>& pts, float w, Color c, bool closed) {
  StrokeContour(pts, closed, w, c);
}

// ---------------------------------------------------------------- images

TexturePtr RenderDevice::Wrap(SDL_Texture* t) {
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // Passing the device's own alive_ ties the texture to this renderer: the Texture destructor
  // reads it before freeing, and DrawImage compares it to refuse textures of another device.
  return TexturePtr(new Texture(t, w, h, alive_));
}

TexturePtr RenderDevice::LoadTexture(const std::string& path) {
  auto it = textureByPath_.find(path);
  if (it != textureByPath_.end()) {
    // The path cache holds weak references, so it does not keep images alive. Once the last user
    // lets go the lock fails, and the file is loaded again and the entry replaced. Failures are
    // not remembered, so a later call retries.
    if (TexturePtr t = it->second.lock()) return t;
  }
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    LogError("render: cannot load image " + path + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (!t) {
    LogError("render: cannot make texture from " + path + ": " + SDL_GetError());
    return nullptr;
  }
  TexturePtr tex = Wrap(t);
  textureByPath_[path] = tex;
  return tex;
}

TexturePtr RenderDevice::LoadTextureFromMemory(const void* data, size_t size, int maxSide) {
  // The 64 MiB cap also keeps the size within int, which the cast for SDL_RWFromConstMem needs.
  if (!data || size == 0 || size > (64u << 20)) {
    LogError("render: image data empty or too large");
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  // The 1 makes SDL_image close the stream itself, whether or not decoding succeeds.
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) {
    LogError(std::string("render: cannot decode image: ") + IMG_GetError());
    return nullptr;
  }
  if (s->w > maxSide || s->h > maxSide) {
    LogError("render: image " + std::to_string(s->w) + "x" + std::to_string(s->h) + " is larger than allowed");
    SDL_FreeSurface(s);
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (!t) {
    LogError(std::string("render: cannot make texture: ") + SDL_GetError());
    return nullptr;
  }
  return Wrap(t);
}

TexturePtr RenderDevice::CreateTexture(int width, int height, const uint8_t* rgba) {
  // The caller must supply width * height * 4 bytes in tightly packed rows; only a null pointer
  // can be detected here.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || !rgba) {
    LogError("render: bad texture size or data");
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t || SDL_UpdateTexture(t, nullptr, rgba, width * 4) != 0) {
    LogError(std::string("render: cannot make texture: ") + SDL_GetError());
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  return Wrap(t);
}

void RenderDevice::DrawImage(const Texture* texture, Rect dst, float rot, Color tint, float alpha, const Rect* src,
                             bool flipX, bool flipY) {
  if (!texture || !texture->tex_ || !texture->alive_ || texture->alive_ != alive_ || Culled()) return;
  float a = Clamp01(tint.a * alpha);
  if (a <= 0.002f || dst.w == 0 || dst.h == 0) return;
  Flush();
  // Tint and alpha are stored on the texture and persist between draws, so both are set each time
  // or a previous draw's tint would show.
  SDL_SetTextureColorMod(texture->tex_, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
  SDL_SetTextureAlphaMod(texture->tex_, ToByte(a));
  // Negative sizes mirror, as a sprite with negative scale does.
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // A width of -40 at x = 100 becomes x = 60, width 40, covering the same pixels. The exclusive or
  // toggles the flip, so flipX together with a negative width cancels out.
  if (dst.w < 0) { dst.x += dst.w; dst.w = -dst.w; flip ^= SDL_FLIP_HORIZONTAL; }
  if (dst.h < 0) { dst.y += dst.h; dst.h = -dst.h; flip ^= SDL_FLIP_VERTICAL; }
  SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
  SDL_Rect s;
  if (src) s = {static_cast<int>(src->x), static_cast<int>(src->y), static_cast<int>(src->w), static_cast<int>(src->h)};
  // SDL takes the angle in degrees, clockwise, and a null centre means rotation about the middle
  // of the destination.
  SDL_RenderCopyExF(renderer_, texture->tex_, src ? &s : nullptr, &d, rot, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

// ---------------------------------------------------------------- text

Rect RenderDevice::DrawText(std::string_view text, float fontSize, bool bold, Vec2 pos, TextAlignH ah, TextAlignV av,
                            Color color, Color outlineColor, float outlineWidth) {
  if (Culled() || text.empty() || !(fontSize >= 1.0f) || color.a <= 0.002f) return {};
  int size = static_cast<int>(std::lround(fontSize));
  // A practically transparent outline counts as width zero, so the cache is not asked for a border
  // nobody would see.
  int outline = outlineColor.a > 0.002f ? static_cast<int>(std::lround(std::max(outlineWidth, 0.0f))) : 0;
  const TextCache::Entry* e = text_->Get(text, size, bold, color, outlineColor, outline, ah);
  if (!e) return {};
  float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
  // pos is the anchor point that the alignment names. Centred text 41 px wide at x = 100 starts at
  // 79.5, which is rounded to 80 below; the returned rectangle holds the rounded position.
  float x = pos.x - (ah == TextAlignH::Center ? w / 2 : ah == TextAlignH::Right ? w : 0);
  float y = pos.y - (av == TextAlignV::Middle ? h / 2 : av == TextAlignV::Bottom ? h : 0);
  // Whole pixels keep glyphs crisp.
  SDL_FRect d{std::round(x), std::round(y), w, h};
  Flush();
  SDL_SetTextureAlphaMod(e->texture, ToByte(color.a));
  SDL_RenderCopyF(renderer_, e->texture, nullptr, &d);
  return {d.x, d.y, d.w, d.h};
}

Vec2 RenderDevice::MeasureText(std::string_view text, float fontSize, bool bold, float outlineWidth) {
  if (!(fontSize >= 1.0f)) return {};
  // Rounds size and outline as DrawText does. Unlike DrawText it does not know the outline colour,
  // so a width given here counts even if that colour is clear.
  return text_->Measure(text, static_cast<int>(std::lround(fontSize)), bold,
                        static_cast<int>(std::lround(std::max(outlineWidth, 0.0f))));
}

// ---------------------------------------------------------------- liquid

void RenderDevice::SetLiquidCellSize(int px) {
  px = std::clamp(px, 1, 8);
  if (px == liquidCell_) return;
  liquidCell_ = px;
  // Each layer's field is built for one cell size, so a change discards them all. Pointers from
  // LiquidLayer become invalid, and openLiquid_ is cleared because it points into the same map;
  // drops are then ignored until the next BeginLiquid.
  for (auto& [id, l] : liquids_) {
    if (l->texture) SDL_DestroyTexture(l->texture);
  }
  liquids_.clear();
  openLiquid_ = nullptr;
}

const LiquidField* RenderDevice::LiquidLayer(int id) const {
  auto it = liquids_.find(id);
  return it == liquids_.end() ? nullptr : &it->second->field;
}

void RenderDevice::BeginLiquid(int id) {
  if (openLiquid_) LogError("render: BeginLiquid before EndLiquid; earlier drops dropped");
  auto& slot = liquids_[id];
  // A layer is created on first use of its id and then kept, so later frames reuse its field and
  // texture. The map holds pointers, so adding other layers does not move an open one.
  if (!slot) slot = std::make_unique<Liquid>(liquidCell_);
  openLiquid_ = slot.get();
  openLiquid_->field.Begin();
}

void RenderDevice::AddLiquidDrop(Vec2 center, float radiusPx) {
  if (openLiquid_) openLiquid_->field.AddDrop(center, radiusPx);
}

void RenderDevice::EndLiquid(Color body, Color rim) {
  Liquid* l = openLiquid_;
  // Closed before any early return, so that a layer with nothing to show still lets the next
  // BeginLiquid start normally.
  openLiquid_ = nullptr;
  if (!l || l->field.DropCount() == 0 || Culled()) return;
  Vec2 size = PixelSize();
  const LiquidImage& im = l->field.Resolve(static_cast<int>(size.x), static_cast<int>(size.y), body, rim);
  if (im.Empty()) return;
  if (!l->texture || l->texW < im.width || l->texH < im.height) {
    if (l->texture) SDL_DestroyTexture(l->texture);
    // Grow in steps so a spreading pool does not reallocate every frame.
    int tw = std::max(im.width, l->texW) + 32, th = std::max(im.height, l->texH) + 32;
    l->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, tw, th);
    if (!l->texture) {
      LogError(std::string("render: cannot make liquid texture: ") + SDL_GetError());
      l->texW = l->texH = 0;
      return;
    }
    l->texW = tw;
    l->texH = th;
    SDL_SetTextureBlendMode(l->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(l->texture, SDL_ScaleModeLinear);
  }
  Flush();
  SDL_Rect src{0, 0, im.width, im.height};
  if (SDL_UpdateTexture(l->texture, &src, im.rgba.data(), im.width * 4) != 0) {
    LogError(std::string("render: cannot upload liquid: ") + SDL_GetError());
    return;
  }
  float c = static_cast<float>(im.cellPx);
  SDL_FRect dst{im.cellX * c, im.cellY * c, im.width * c, im.height * c};
  SDL_RenderCopyF(renderer_, l->texture, &src, &dst);
}

}  // namespace pf
