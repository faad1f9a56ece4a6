#pragma once
// Pure geometry for the 2D drawing layer: shape outlines as point lists and polygon
// triangulation. No SDL here, so it can be tested and reused without a renderer.
#include <vector>

#include "platform/core/types.h"

namespace pf {

// Segment count that keeps a curve smooth at this radius in pixels without wasting triangles.
int CurveSegments(float radiusPx, float arcFraction = 1.0f);

// Closed outlines, clockwise on screen (y down).
std::vector<Vec2> EllipsePoints(Vec2 center, float rx, float ry, float rotationDeg);
std::vector<Vec2> RectPoints(Vec2 center, Vec2 size, float rotationDeg);
std::vector<Vec2> RoundedRectPoints(Vec2 center, Vec2 size, float radius, float rotationDeg);
std::vector<Vec2> CapsulePoints(Vec2 a, Vec2 b, float radius);

// Twice the signed area; positive for clockwise-on-screen outlines.
float SignedArea2(const std::vector<Vec2>& poly);
bool IsConvex(const std::vector<Vec2>& poly);

// Triangle indices for a simple polygon (convex or concave, either winding) by ear clipping.
// Returns false (and leaves `out` without partial triangles) for fewer than 3 points or a
// self-intersecting outline that cannot be clipped.
bool Triangulate(const std::vector<Vec2>& poly, std::vector<int>* out);

}  // namespace pf
