/*
 * Builds the outlines of ellipses, rectangles, rounded rectangles and capsules as point lists, and
 * cuts polygons into triangles. CurveSegments turns a radius in pixels into a step count, and the
 * curved builders then walk their angles upwards, which with y down means clockwise on screen.
 * Cross and SignedArea2 are positive for that direction, and Triangulate relies on the sign to
 * tell ears from reflex corners. Nothing is shared between calls.
 */
#include "platform/render/device/render_shapes.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

Vec2 Rotate(Vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// Twice the signed area of the triangle o, a, b, and zero when the three are in line. For o (0,0),
// a (1,0), b (0,1) it gives 1, a clockwise turn on screen.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Needs a, b, c in positive winding; with the other winding the three tests would reject the
// points inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Points on an edge count as inside so touching vertices block an ear.
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Quarter arc of a corner: from angle a0, `n` steps of 90 degrees / n.
void AppendArc(std::vector<Vec2>* out, Vec2 c, float r, float a0, float sweep, int n) {
  // The bound is inclusive, so an arc adds n + 1 points, both ends among them. n must not be 0,
  // since it divides; CurveSegments returns at least 2.
  for (int i = 0; i <= n; ++i) {
    float a = a0 + sweep * static_cast<float>(i) / static_cast<float>(n);
    out->push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

}  // namespace

int CurveSegments(float radiusPx, float arcFraction) {
  // About one segment per 6 px of arc (under 0.2 px from the true curve at any radius
  // drawn here), with a minimum that keeps small dots round.
  float n = 2.0f * kPi * std::max(radiusPx, 0.0f) * arcFraction / 6.0f;
  // Both limits shrink with the arc: a full circle gets 12 to 160 segments, a quarter 3 to 40. A
  // full circle of radius 60 works out at 62.8 and gets 63.
  int lo = std::max(2, static_cast<int>(std::ceil(12 * arcFraction)));
  int hi = std::max(lo, static_cast<int>(std::ceil(160 * arcFraction)));
  return std::clamp(static_cast<int>(std::ceil(n)), lo, hi);
}

std::vector<Vec2> EllipsePoints(Vec2 center, float rx, float ry, float rotationDeg) {
  // The larger radius sets the count for the whole ellipse. The angle stops one step short of a
  // full turn, so the first point is not repeated at the end.
  int n = CurveSegments(std::max(rx, ry));
  float c = std::cos(rotationDeg * kDeg2Rad), s = std::sin(rotationDeg * kDeg2Rad);
  std::vector<Vec2> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back(center + Rotate({rx * std::cos(a), ry * std::sin(a)}, c, s));
  }
  return pts;
}

std::vector<Vec2> RectPoints(Vec2 center, Vec2 size, float rotationDeg) {
  float c = std::cos(rotationDeg * kDeg2Rad), s = std::sin(rotationDeg * kDeg2Rad);
  Vec2 h = size * 0.5f;
  return {center + Rotate({-h.x, -h.y}, c, s), center + Rotate({h.x, -h.y}, c, s),
          center + Rotate({h.x, h.y}, c, s), center + Rotate({-h.x, h.y}, c, s)};
}

std::vector<Vec2> RoundedRectPoints(Vec2 center, Vec2 size, float radius, float rotationDeg) {
  // Taking the absolute size keeps the upper limit of the clamp below from going under its lower
  // limit of 0.
  Vec2 h{std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f};
  // A 100 by 20 box asked for radius 50 gets 10, which turns its short sides into half circles.
  float r = std::clamp(radius, 0.0f, std::min(h.x, h.y));
  if (r < 0.5f) return RectPoints(center, {h.x * 2, h.y * 2}, rotationDeg);
  int n = CurveSegments(r, 0.25f);
  std::vector<Vec2> local;
  local.reserve(4 * (n + 1));
  AppendArc(&local, {h.x - r, -h.y + r}, r, -kPi / 2, kPi / 2, n);  // top right
  AppendArc(&local, {h.x - r, h.y - r}, r, 0, kPi / 2, n);          // bottom right
  AppendArc(&local, {-h.x + r, h.y - r}, r, kPi / 2, kPi / 2, n);   // bottom left
  AppendArc(&local, {-h.x + r, -h.y + r}, r, kPi, kPi / 2, n);      // top left
  float c = std::cos(rotationDeg * kDeg2Rad), s = std::sin(rotationDeg * kDeg2Rad);
  std::vector<Vec2> pts;
  pts.reserve(local.size());
  for (size_t i = 0; i < local.size(); ++i) {
    Vec2 p = center + Rotate(local[i], c, s);
    // Where the radius fills a whole side, consecutive arcs meet in one point.
    if (!pts.empty() && (pts.back() - p).SqrLength() < 1e-6f) continue;
    pts.push_back(p);
  }
  // The outline wraps round, so the last arc can also end where the first began: at the middle of
  // the top when the radius is half the width.
  if (pts.size() > 1 && (pts.back() - pts.front()).SqrLength() < 1e-6f) pts.pop_back();
  return pts;
}

std::vector<Vec2> CapsulePoints(Vec2 a, Vec2 b, float radius) {
  Vec2 d = b - a;
  // When a and b coincide there is no direction to take, so angle 0 is used and the two half arcs
  // form a circle.
  float ang = d.SqrLength() > 1e-12f ? std::atan2(d.y, d.x) : 0.0f;
  int n = CurveSegments(radius, 0.5f);
  std::vector<Vec2> pts;
  pts.reserve(2 * (n + 1));
  // With b to the right of a, this arc runs from the top of b round its right side to the bottom,
  // and the next from the bottom of a round its left side to the top. The straight sides are the
  // gaps between the arcs.
  AppendArc(&pts, b, radius, ang - kPi / 2, kPi, n);
  AppendArc(&pts, a, radius, ang + kPi / 2, kPi, n);
  return pts;
}

float SignedArea2(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    const Vec2& p = poly[i];
    const Vec2& q = poly[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

bool IsConvex(const std::vector<Vec2>& poly) {
  size_t n = poly.size();
  if (n < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    float c = Cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]);
    // Corners that are almost straight have no reliable sign and do not vote. If no corner votes,
    // the points lie in line and the result is false.
    if (std::abs(c) < 1e-7f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return sign != 0;
}

bool Triangulate(const std::vector<Vec2>& poly, std::vector<int>* out) {
  int n = static_cast<int>(poly.size());
  if (n < 3) return false;
  std::vector<int> idx(n);
  for (int i = 0; i < n; ++i) idx[i] = i;
  // Reversing the indices instead of the points gives the positive winding the ear test needs,
  // while the output still refers to the caller's order.
  if (SignedArea2(poly) < 0) std::reverse(idx.begin(), idx.end());
  // Triangles gather here first, so a failure halfway leaves out untouched.
  std::vector<int> tris;
  tris.reserve(3 * (n - 2));
  int guard = 0;
  while (idx.size() > 3) {
    int m = static_cast<int>(idx.size());
    bool clipped = false;
    for (int i = 0; i < m; ++i) {
      int ip = idx[(i + m - 1) % m], ic = idx[i], in = idx[(i + 1) % m];
      const Vec2 &a = poly[ip], &b = poly[ic], &c = poly[in];
      float cr = Cross(a, b, c);
      if (cr < 0) continue;  // reflex corner
      bool blocked = false;
      if (cr > 0) {
        for (int j = 0; j < m && !blocked; ++j) {
          int k = idx[j];
          if (k == ip || k == ic || k == in) continue;
          // A coincident vertex (a bridge in a keyhole outline) does not block the ear.
          const Vec2& p = poly[k];
          if (p == a || p == b || p == c) continue;
          blocked = InTriangle(p, a, b, c);
        }
      }
      if (blocked) continue;
      if (cr > 0) tris.insert(tris.end(), {ip, ic, in});  // collinear corners just drop out
      // Removing a corner changes its neighbours, so the scan starts again from the first index
      // with the shorter list.
      idx.erase(idx.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped || ++guard > 4 * n) return false;  // self-intersecting outline
  }
  // The last three corners may be in line; they then add no triangle, and the call still succeeds.
  if (Cross(poly[idx[0]], poly[idx[1]], poly[idx[2]]) > 0) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
  out->insert(out->end(), tris.begin(), tris.end());
  return true;
}

}  // namespace pf
