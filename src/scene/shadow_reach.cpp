// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/shadow_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Room for rounding, each larger than what it covers: the stored depth is
// rounded to the form's steps, the fragment's depth goes through a ramp of
// 256 entries, the 8-bit sums round once more; the texture coordinates the
// GL interpolates differ from ours by far less than a texel, and the
// projected corners from the rasterized edges by far less than a pixel.
constexpr double kDepthSlack = 4.0 / 255.0;
constexpr int kTexelSlack = 2;
constexpr int kPixelSlack = 2;
constexpr double kFlatness = 1e-5;
constexpr double kFrontW = 1e-6;  // clip w of a point that counts as in front of the eye
constexpr int kCellTexels = 8;    // the map is bounded cell by cell
constexpr int kTilePixels = 32;   // and the screen tile by tile

struct Point {
  double x, y, z;
};

struct Clip {
  double x, y, z, w;
};

Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point toPoint(const Vector3& v) { return {v.x, v.y, v.z}; }
Point vertexAt(const float* vertices, int i) { return {vertices[4 * i], vertices[4 * i + 1], vertices[4 * i + 2]}; }

Clip transform(const Matrix4& m, const Point& p) {
  const float* e = m.m;
  return {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12], e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
          e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14], e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15]};
}

// Window coordinates: x, y in pixels of a width x height viewport, depth 0..1.
Point toWindow(const Clip& c, double width, double height) {
  return {(c.x / c.w * 0.5 + 0.5) * width, (c.y / c.w * 0.5 + 0.5) * height, c.z / c.w * 0.5 + 0.5};
}

// The object-space point at window (x, y, depth) of the emitter; false at
// the eye's plane.
bool fromWindow(const Matrix4& fromEmitter, double size, double x, double y, double depth, Point* out) {
  const Clip c = transform(fromEmitter, {x / size * 2.0 - 1.0, y / size * 2.0 - 1.0, depth * 2.0 - 1.0});
  if (!(std::fabs(c.w) > 1e-12)) return false;
  *out = {c.x / c.w, c.y / c.w, c.z / c.w};
  return std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z);
}

bool inFrontOfCamera(const Clip& c) { return c.w > kFrontW && c.z + c.w >= 0; }

double storedDepth(const ShadowMapDepths& map, int i, int j) {
  const int at = j * map.side + i;
  if (map.bytesPerDepth == 2) return static_cast<const uint16_t*>(map.depths)[at] / 65535.0;
  return static_cast<const unsigned char*>(map.depths)[at] / 255.0;
}

struct TexelRange {
  int i0, i1, j0, j1;  // inclusive; empty when i1 < i0 or j1 < j0
};

// The read square's texels under the receiver's box, widened so that every
// texel a fragment of the box can sample is in, and the box's nearest and
// farthest depth from the emitter; false when a corner is not in front of
// the emitter.
bool footprint(const ShadowMapDepths& map, const ShadowReceiver& r, TexelRange* range, double* nearest,
               double* farthest) {
  const double size = map.side + 2 * map.frame;
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  *nearest = HUGE_VAL;
  *farthest = -HUGE_VAL;
  for (int k = 0; k < 8; ++k) {
    const Point corner{(k & 1) ? r.boxMax.x : r.boxMin.x, (k & 2) ? r.boxMax.y : r.boxMin.y,
                       (k & 4) ? r.boxMax.z : r.boxMin.z};
    const Clip c = transform(r.toEmitter, corner);
    if (!(c.w > kFrontW)) return false;
    const Point w = toWindow(c, size, size);
    x0 = std::min(x0, w.x);
    x1 = std::max(x1, w.x);
    y0 = std::min(y0, w.y);
    y1 = std::max(y1, w.y);
    *nearest = std::min(*nearest, w.z);
    *farthest = std::max(*farthest, w.z);
  }
  if (!std::isfinite(x0 + x1 + y0 + y1 + *nearest + *farthest)) return false;
  auto index = [&](double window, int slack) {
    return static_cast<int>(std::clamp(std::floor(window) - map.frame + slack, -1.0, static_cast<double>(map.side)));
  };
  *range = {std::max(0, index(x0, -1 - kTexelSlack)), std::min(map.side - 1, index(x1, 1 + kTexelSlack)),
            std::max(0, index(y0, -1 - kTexelSlack)), std::min(map.side - 1, index(y1, 1 + kTexelSlack))};
  return true;
}

// The deepest a receiver's fragment can be at emitter window (x, y):
// a x + b y + c.
struct DepthBound {
  double a, b, c;
};

// A plane's depth in the emitter's window is affine in x and y; false when
// the emitter sees the plane edge-on.
bool planeDepth(const ReceiverPlane& plane, const Matrix4& toEmitter, double size, DepthBound* bound) {
  const Point o = toPoint(plane.origin);
  const Point u = toPoint(plane.u), v = toPoint(plane.v);
  const Point p0 = toWindow(transform(toEmitter, o), size, size);
  const Point p1 = toWindow(transform(toEmitter, {o.x + u.x, o.y + u.y, o.z + u.z}), size, size);
  const Point p2 = toWindow(transform(toEmitter, {o.x + v.x, o.y + v.y, o.z + v.z}), size, size);
  const double det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  if (!(std::fabs(det) > 1e-9)) return false;
  const double a = ((p1.z - p0.z) * (p2.y - p0.y) - (p2.z - p0.z) * (p1.y - p0.y)) / det;
  const double b = ((p1.x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (p1.z - p0.z)) / det;
  *bound = {a, b, p0.z - a * p0.x - b * p0.y};
  return std::isfinite(bound->a) && std::isfinite(bound->b) && std::isfinite(bound->c);
}

// Marks the cells of the read square holding a texel whose stored depth is
// near enough the emitter to darken a fragment there; false when none is.
bool markNearerCells(const ShadowMapDepths& map, const TexelRange& range, const DepthBound& bound, int cells,
                     std::vector<char>* marked) {
  bool any = false;
  for (int j = range.j0; j <= range.j1; ++j) {
    const double rowDepth = bound.b * (j + map.frame + 0.5) + bound.c;
    for (int i = range.i0; i <= range.i1; ++i) {
      // A depth before the near plane reaches the pass's ramp as 0.
      const double deepest = std::max(0.0, bound.a * (i + map.frame + 0.5) + rowDepth);
      if (!(storedDepth(map, i, j) < deepest - map.alphaBias + kDepthSlack)) continue;
      (*marked)[(j / kCellTexels) * cells + i / kCellTexels] = 1;
      any = true;
    }
  }
  return any;
}

// A bilinear sample reaches a texel beyond the one it falls in: the cells
// around a marked one can be darkened too.
std::vector<char> widenByOneCell(const std::vector<char>& marked, int cells) {
  std::vector<char> wide(marked.size(), 0);
  for (int cj = 0; cj < cells; ++cj)
    for (int ci = 0; ci < cells; ++ci) {
      if (!marked[cj * cells + ci]) continue;
      for (int dj = std::max(0, cj - 1); dj <= std::min(cells - 1, cj + 1); ++dj)
        for (int di = std::max(0, ci - 1); di <= std::min(cells - 1, ci + 1); ++di) wide[dj * cells + di] = 1;
    }
  return wide;
}

// Where the emitter's ray through window (x, y) meets the plane, in front
// of the emitter; false when it does not.
bool rayOntoPlane(const Matrix4& fromEmitter, const Matrix4& toEmitter, const ReceiverPlane& plane, double size,
                  double x, double y, Point* hit) {
  Point nearEnd{}, farEnd{};
  if (!fromWindow(fromEmitter, size, x, y, 0.0, &nearEnd) || !fromWindow(fromEmitter, size, x, y, 1.0, &farEnd))
    return false;
  const Point n = cross(toPoint(plane.u), toPoint(plane.v));
  const Point along = minus(farEnd, nearEnd);
  const double facing = dot(n, along);
  if (!(std::fabs(facing) > 1e-12)) return false;
  const double t = dot(n, minus(toPoint(plane.origin), nearEnd)) / facing;
  *hit = {nearEnd.x + t * along.x, nearEnd.y + t * along.y, nearEnd.z + t * along.z};
  return std::isfinite(t) && transform(toEmitter, *hit).w > kFrontW;
}

// The polygon's part in front of the camera's near plane (z >= -w).
int clipToNearPlane(const Clip* in, int count, Clip* out) {
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    const Clip& a = in[k];
    const Clip& b = in[(k + 1) % count];
    const double da = a.z + a.w, db = b.z + b.w;
    if (da >= 0) out[kept++] = a;
    if ((da >= 0) != (db >= 0)) {
      const double s = da / (da - db);
      out[kept++] = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z), a.w + s * (b.w - a.w)};
    }
  }
  return kept;
}

// Marks the tiles under the points' window box (all in front of the
// camera), widened by the pixel slack; false when a window position is not
// a number.
bool markAround(const Clip* points, int count, ScreenTiles* tiles) {
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (int k = 0; k < count; ++k) {
    const Point w = toWindow(points[k], tiles->width(), tiles->height());
    x0 = std::min(x0, w.x);
    x1 = std::max(x1, w.x);
    y0 = std::min(y0, w.y);
    y1 = std::max(y1, w.y);
  }
  if (!std::isfinite(x0 + x1 + y0 + y1)) return false;
  tiles->mark(x0 - kPixelSlack, y0 - kPixelSlack, x1 + kPixelSlack, y1 + kPixelSlack);
  return true;
}

// Where the receiver can be along the emitter's ray through a corner of
// the cells: one point on a plane, or the two ends of the depth slab.
struct NodePoints {
  bool done = false;
  bool ok = false;
  Clip points[2];
};

// The screen box around the receiver's own box, or the whole screen when a
// corner is not in front of the camera.
ViewportBox ownScreenBox(const ShadowReceiver& r) {
  const ViewportBox whole{0, 0, r.viewportWidth, r.viewportHeight};
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (int k = 0; k < 8; ++k) {
    const Clip c = transform(r.toCamera, {(k & 1) ? r.boxMax.x : r.boxMin.x, (k & 2) ? r.boxMax.y : r.boxMin.y,
                                          (k & 4) ? r.boxMax.z : r.boxMin.z});
    if (!inFrontOfCamera(c)) return whole;
    const Point w = toWindow(c, r.viewportWidth, r.viewportHeight);
    x0 = std::min(x0, w.x);
    x1 = std::max(x1, w.x);
    y0 = std::min(y0, w.y);
    y1 = std::max(y1, w.y);
  }
  if (!std::isfinite(x0 + x1 + y0 + y1)) return whole;
  const int left = static_cast<int>(std::clamp(std::floor(x0) - kPixelSlack, 0.0, double(r.viewportWidth)));
  const int right = static_cast<int>(std::clamp(std::ceil(x1) + kPixelSlack, 0.0, double(r.viewportWidth)));
  const int bottom = static_cast<int>(std::clamp(std::floor(y0) - kPixelSlack, 0.0, double(r.viewportHeight)));
  const int top = static_cast<int>(std::clamp(std::ceil(y1) + kPixelSlack, 0.0, double(r.viewportHeight)));
  return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

}  // namespace

bool findMeshPlane(const float* vertices, int vertexCount, ReceiverPlane* plane) {
  if (vertexCount < 3) return false;
  const Point origin = vertexAt(vertices, 0);
  int far = 0;
  double farthest = 0;
  for (int i = 1; i < vertexCount; ++i) {
    const Point d = minus(vertexAt(vertices, i), origin);
    if (dot(d, d) > farthest) {
      farthest = dot(d, d);
      far = i;
    }
  }
  const Point u = minus(vertexAt(vertices, far), origin);
  int side = 0;
  double widest = 0;
  for (int i = 1; i < vertexCount; ++i) {
    const Point c = cross(u, minus(vertexAt(vertices, i), origin));
    if (dot(c, c) > widest) {
      widest = dot(c, c);
      side = i;
    }
  }
  if (!(widest > 1e-12 * farthest * farthest)) return false;  // one point or one line
  const Point v = minus(vertexAt(vertices, side), origin);
  Point n = cross(u, v);
  const double length = std::sqrt(dot(n, n));
  n = {n.x / length, n.y / length, n.z / length};
  const double size = std::sqrt(farthest);
  for (int i = 0; i < vertexCount; ++i)
    if (!(std::fabs(dot(n, minus(vertexAt(vertices, i), origin))) <= kFlatness * size)) return false;
  auto toVector = [](const Point& p) {
    return Vector3{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
  };
  *plane = {toVector(origin), toVector(u), toVector(v)};
  return true;
}

ShadowReach shadowReach(const ShadowMapDepths& map, const ShadowReceiver& receiver, ViewportBox* boxes, int maxBoxes,
                        int* boxCount) {
  *boxCount = 0;
  const double size = map.side + 2 * map.frame;
  TexelRange under{};
  double nearest = 0, farthest = 0;
  if (!footprint(map, receiver, &under, &nearest, &farthest)) return ShadowReach::kAnywhere;
  if (under.i1 < under.i0 || under.j1 < under.j0) return ShadowReach::kNowhere;
  DepthBound bound{0, 0, farthest};
  if (receiver.plane != nullptr && !planeDepth(*receiver.plane, receiver.toEmitter, size, &bound))
    return ShadowReach::kAnywhere;
  const int cells = (map.side + kCellTexels - 1) / kCellTexels;
  std::vector<char> nearer(static_cast<size_t>(cells * cells), 0);
  if (!markNearerCells(map, under, bound, cells, &nearer)) return ShadowReach::kNowhere;
  const std::vector<char> reached = widenByOneCell(nearer, cells);

  // The cells' corners in the emitter's window; the outer ones reach past
  // the read square into the frame, as far as a sample of the edge texels.
  auto nodeAt = [&](int n) {
    if (n == 0) return static_cast<double>(map.frame - 1 - kTexelSlack);
    if (n == cells) return static_cast<double>(map.frame + map.side + 1 + kTexelSlack);
    return static_cast<double>(map.frame + n * kCellTexels);
  };
  Matrix4 fromEmitter;
  inverse4(receiver.toEmitter, &fromEmitter);
  // The reached cells lie within a cell of the footprint's: only their
  // corners are ever worked out, so a small receiver keeps a small grid.
  const int ci0 = std::max(0, under.i0 / kCellTexels - 1), ci1 = std::min(cells - 1, under.i1 / kCellTexels + 1);
  const int cj0 = std::max(0, under.j0 / kCellTexels - 1), cj1 = std::min(cells - 1, under.j1 / kCellTexels + 1);
  const int nodesAcross = ci1 - ci0 + 2;
  std::vector<NodePoints> nodePoints(static_cast<size_t>(nodesAcross * (cj1 - cj0 + 2)));
  auto node = [&](int ni, int nj) -> const NodePoints& {
    NodePoints& p = nodePoints[(nj - cj0) * nodesAcross + ni - ci0];
    if (p.done) return p;
    p.done = true;
    const double x = nodeAt(ni), y = nodeAt(nj);
    if (receiver.plane != nullptr) {
      Point hit{};
      p.ok = rayOntoPlane(fromEmitter, receiver.toEmitter, *receiver.plane, size, x, y, &hit);
      if (p.ok) p.points[0] = transform(receiver.toCamera, hit);
    } else {
      Point front{}, back{};
      p.ok = fromWindow(fromEmitter, size, x, y, nearest, &front) && fromWindow(fromEmitter, size, x, y, farthest, &back);
      if (p.ok) {
        p.points[0] = transform(receiver.toCamera, front);
        p.points[1] = transform(receiver.toCamera, back);
        p.ok = inFrontOfCamera(p.points[0]) && inFrontOfCamera(p.points[1]);
      }
    }
    return p;
  };

  // Each reached cell, carried onto where the receiver can be and through
  // the camera, marks the screen tiles it covers.
  ScreenTiles grid(receiver.viewportWidth, receiver.viewportHeight, kTilePixels);
  for (int cj = cj0; cj <= cj1; ++cj)
    for (int ci = ci0; ci <= ci1; ++ci) {
      if (!reached[cj * cells + ci]) continue;
      const int corners[4][2] = {{ci, cj}, {ci + 1, cj}, {ci + 1, cj + 1}, {ci, cj + 1}};
      Clip points[8];
      int count = 0;
      for (const auto& c : corners) {
        const NodePoints& p = node(c[0], c[1]);
        if (!p.ok) return ShadowReach::kAnywhere;
        points[count++] = p.points[0];
        if (receiver.plane == nullptr) points[count++] = p.points[1];
      }
      if (receiver.plane != nullptr) {
        Clip front[5];
        count = clipToNearPlane(points, 4, front);
        if (count == 0) continue;  // behind the camera
        for (int k = 0; k < count; ++k)
          if (!(front[k].w > kFrontW)) return ShadowReach::kAnywhere;  // a camera without a near plane
        std::copy(front, front + count, points);
      }
      if (!markAround(points, count, &grid)) return ShadowReach::kAnywhere;
    }
  if (!grid.marked()) return ShadowReach::kNowhere;
  *boxCount = keepWithinBox(ownScreenBox(receiver), boxes, grid.rectangles(boxes, maxBoxes));
  return *boxCount == 0 ? ShadowReach::kNowhere : ShadowReach::kInBoxes;
}
