// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/picture_canvas.h"

#include <algorithm>
#include <cmath>

#include "demogen/picture_glyphs.h"

namespace demogen {

// Stores a picture as one float array, four channels to a pixel and rows top first, and draws
// shapes and text into it. The shape and text functions share one path: forPixelsNear picks the
// pixels around a bounding box, a callback works out how much of each pixel is covered, and
// Canvas::blend mixes the colour in by that amount. Blending works on what is already there, so
// the order of drawing calls decides what ends up on top.
Rgb hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f};
}

float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The edges may be given in falling order, which reverses the ramp: with edges 82 and 60, 71 gives
// t = -11 / -22 = 0.5 and a result of 0.5. They must differ, because their difference is the
// divisor.
float smoothstep(float edge0, float edge1, float v) {
  const float t = clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

Canvas::Canvas(int width, int height, Rgb fill, float alpha)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = alpha;
  }
}

// Reads without a range check, unlike set and blend, so x and y must lie on the canvas.
Rgb Canvas::color(int x, int y) const {
  const float* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2]};
}

float Canvas::alpha(int x, int y) const { return pixels_[(static_cast<size_t>(y) * width_ + x) * 4 + 3]; }

void Canvas::set(int x, int y, Rgb c, float a) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = a;
}

void Canvas::blend(int x, int y, Rgb c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) return;
  // Coverage above 1 would push the channels past the target colour.
  coverage = std::min(coverage, 1.0f);
  float* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] += (c.r - p[0]) * coverage;
  p[1] += (c.g - p[1]) * coverage;
  p[2] += (c.b - p[2]) * coverage;
  // Alpha moves towards 1 by the same share: two blends of 0.5 on a clear pixel give 0.5, then
  // 0.75.
  p[3] += (1.0f - p[3]) * coverage;
}

void Canvas::addLight(int x, int y, Rgb c, float amount) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  // The sum is not clamped here, so a channel can pass 1; later blends start from that value.
  p[0] += c.r * amount;
  p[1] += c.g * amount;
  p[2] += c.b * amount;
}

namespace {

// Signed distance from (px, py) to a rounded box: negative inside.
float roundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  // qx and qy measure how far the point lies beyond the box shrunk by the radius. For a box 0..20
  // by 0..10 with radius 2, the point (22, 5) gives qx = 12 - 8 = 4 and qy = -3, so the result is
  // 4 - 2 = 2.
  const float qx = std::fabs(px - cx) - ((x1 - x0) * 0.5f - radius);
  const float qy = std::fabs(py - cy) - ((y1 - y0) * 0.5f - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Calls f(x, y, px, py) for the pixels of a box grown by `margin`, with
// (px, py) the pixel centre.
template <class F>
void forPixelsNear(const Canvas& canvas, float x0, float y0, float x1, float y1, float margin, F f) {
  // Clipping to the canvas leaves an empty range, and no calls, for a box wholly outside it.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - margin)));
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - margin)));
  const int ix1 = std::min(canvas.width() - 1, static_cast<int>(std::ceil(x1 + margin)));
  const int iy1 = std::min(canvas.height() - 1, static_cast<int>(std::ceil(y1 + margin)));
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) f(x, y, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
}

}  // namespace

void fillRoundRect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha) {
  forPixelsNear(canvas, x0, y0, x1, y1, 1.0f, [&](int x, int y, float px, float py) {
    // A pixel centre right on the edge gets half coverage; half a pixel inside is full and half a
    // pixel outside is none.
    canvas.blend(x, y, c, alpha * clamp01(0.5f - roundRectDistance(px, py, x0, y0, x1, y1, radius)));
  });
}

void strokeRoundRect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, float lineWidth, Rgb c,
                     float alpha) {
  forPixelsNear(canvas, x0, y0, x1, y1, lineWidth + 1.0f, [&](int x, int y, float px, float py) {
    // The absolute value turns the distance to the shape into the distance to its outline, so the
    // line lies half inside and half outside the box. The margin above has to leave room for the
    // outer half.
    const float d = std::fabs(roundRectDistance(px, py, x0, y0, x1, y1, radius)) - lineWidth * 0.5f;
    canvas.blend(x, y, c, alpha * clamp01(0.5f - d));
  });
}

void fillDisc(Canvas& canvas, float cx, float cy, float radius, Rgb c, float alpha) {
  forPixelsNear(canvas, cx - radius, cy - radius, cx + radius, cy + radius, 1.0f,
                [&](int x, int y, float px, float py) {
                  const float d = std::hypot(px - cx, py - cy) - radius;
                  canvas.blend(x, y, c, alpha * clamp01(0.5f - d));
                });
}

void drawLine(Canvas& canvas, float x0, float y0, float x1, float y1, float width, Rgb c, float alpha) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The lower bound avoids dividing by zero when both ends coincide; t is then 0 and a dot of the
  // line's width is drawn.
  const float lengthSq = std::max(dx * dx + dy * dy, 1e-6f);
  forPixelsNear(canvas, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), width + 1.0f,
                [&](int x, int y, float px, float py) {
                  // Clamping t to the segment makes pixels past an end measure to the end point,
                  // which rounds the ends.
                  const float t = clamp01(((px - x0) * dx + (py - y0) * dy) / lengthSq);
                  const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - width * 0.5f;
                  canvas.blend(x, y, c, alpha * clamp01(0.5f - d));
                });
}

float textWidth(const std::string& text, float scale) {
  if (text.empty()) return 0.0f;
  // The last glyph has no spacing column after it: two characters take 2 * 6 - 1 = 11 font pixels,
  // or 22 canvas pixels at scale 2.
  return (static_cast<float>(text.size()) * (kGlyphWidth + 1) - 1.0f) * scale;
}

void drawText(Canvas& canvas, float x, float y, const std::string& text, float scale, Rgb c, float alpha) {
  // Four by four samples per pixel give smooth edges at any scale; at whole
  // scales on whole positions every pixel is fully in or out.
  constexpr int kSamples = 4;
  const float step = 1.0f / kSamples;
  forPixelsNear(canvas, x, y, x + textWidth(text, scale), y + textHeight(scale), 0.0f,
                [&](int px, int py, float, float) {
                  int lit = 0;
                  for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                      const float fx = (static_cast<float>(px) + (sx + 0.5f) * step - x) / scale;
                      const float fy = (static_cast<float>(py) + (sy + 0.5f) * step - y) / scale;
                      // The casts below truncate towards zero, so without this test a sample just
                      // left of or above the text would count as column or row 0.
                      if (fx < 0.0f || fy < 0.0f) continue;
                      // With x = 10 and scale 2, canvas column 24 samples fx from about 7.06 to
                      // 7.44, which is cell 1, column 1.
                      const int cell = static_cast<int>(fx) / (kGlyphWidth + 1);
                      if (cell >= static_cast<int>(text.size())) continue;
                      const int gx = static_cast<int>(fx) - cell * (kGlyphWidth + 1);
                      if (glyphPixel(text[cell], gx, static_cast<int>(fy))) ++lit;
                    }
                  canvas.blend(px, py, c, alpha * static_cast<float>(lit) / (kSamples * kSamples));
                });
}

// The corner may fall on half a pixel, which softens the glyph edges: at scale 3 the text is 21
// high, so cy = 22 starts it at 11.5.
void drawTextCentered(Canvas& canvas, float cx, float cy, const std::string& text, float scale, Rgb c, float alpha) {
  drawText(canvas, cx - textWidth(text, scale) * 0.5f, cy - textHeight(scale) * 0.5f, text, scale, c, alpha);
}

}  // namespace demogen
