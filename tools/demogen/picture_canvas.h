// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's drawing surface: a picture of float RGBA pixels (0..1,
// rows top first) with the few drawing operations the demo's pictures need.
// Shapes are drawn with soft edges (coverage from the distance to the edge)
// and text with the generator's own 5x7 bitmap font. A canvas lives only
// while one picture is drawn and encoded.
#pragma once

#include <string>
#include <vector>

namespace demogen {

struct Rgb {
  float r, g, b;
};

inline Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb scaled(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb plus(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// A colour from 0xRRGGBB.
Rgb hex(unsigned rgb);

float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {0, 0, 0}, float alpha = 1.0f);
  int width() const { return width_; }
  int height() const { return height_; }

  Rgb color(int x, int y) const;
  float alpha(int x, int y) const;
  void set(int x, int y, Rgb c, float a = 1.0f);
  // "Over" blending with `coverage` (0..1); the pixel's alpha grows the same
  // way. Pixels outside the canvas are ignored.
  void blend(int x, int y, Rgb c, float coverage);
  // Adds light (for glows); alpha is left alone.
  void addLight(int x, int y, Rgb c, float amount);

  // Sets every pixel from f(x, y, u, v), u and v the pixel centre in 0..1.
  template <class F>
  void paint(F f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        set(x, y,
            f(x, y, (static_cast<float>(x) + 0.5f) / static_cast<float>(width_),
              (static_cast<float>(y) + 0.5f) / static_cast<float>(height_)));
  }

 private:
  int width_, height_;
  std::vector<float> pixels_;  // r, g, b, a per pixel
};

// A rectangle with rounded corners (radius in pixels, 0 for sharp), filled
// or outlined with a line of `lineWidth` pixels. Coordinates in pixels, the
// box covering [x0, x1) x [y0, y1).
void fillRoundRect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha = 1.0f);
void strokeRoundRect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, float lineWidth, Rgb c,
                     float alpha = 1.0f);
// A filled disc.
void fillDisc(Canvas& canvas, float cx, float cy, float radius, Rgb c, float alpha = 1.0f);
// A line `width` pixels thick with round ends.
void drawLine(Canvas& canvas, float x0, float y0, float x1, float y1, float width, Rgb c, float alpha = 1.0f);

// Text in the 5x7 font: each glyph cell is 6 x 8 font pixels of `scale`
// canvas pixels (one column and one row of spacing). Small letters are drawn
// as capitals; characters the font lacks as '?'.
float textWidth(const std::string& text, float scale);
constexpr float textHeight(float scale) { return 7.0f * scale; }
// Top-left corner at (x, y).
void drawText(Canvas& canvas, float x, float y, const std::string& text, float scale, Rgb c, float alpha = 1.0f);
// Centred on (cx, cy).
void drawTextCentered(Canvas& canvas, float cx, float cy, const std::string& text, float scale, Rgb c,
                      float alpha = 1.0f);

}  // namespace demogen
