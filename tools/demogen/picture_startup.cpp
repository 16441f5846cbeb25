// SPDX-License-Identifier: GPL-2.0-or-later
// The pictures the show loads before anything else: the loader title, the
// font picture and the fifteen lens-flare pictures.
#include <cmath>

#include "demogen/picture_glyphs.h"
#include "demogen/picture_parts.h"

namespace demogen {
namespace {

void writeLoader(const std::string& root) {
  Canvas c(512, 384);
  paintNightBackdrop(c, 7001);
  // A faint band of light low on the horizon.
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < 512; ++x) {
      const float d = (static_cast<float>(y) - 300.0f) / 40.0f;
      c.addLight(x, y, hex(0x402060), std::exp(-d * d));
    }
  drawGlowingTitle(c, 256, 170, "VEXMONT", 10.0f, hex(0xFFFFFF), hex(0x8FB4FF), hex(0x3050C0));
  drawTextCentered(c, 256, 262, "A REAL-TIME SHOW", 2.0f, hex(0xB0B8E0));
  drawTextCentered(c, 256, 350, "LOADING", 1.0f, hex(0x707898));
  // One file serves the show's "DATA/LOADER.JPG" and the panel's
  // "Data/loader.jpg": data names are found ignoring case.
  savePicture(root, "DATA/LOADER.JPG", encodeJpeg(c));
}

// The font picture: glyphs from ' ' on, ten to a row in cells 25 pixels
// square from the top-left corner, each glyph three font pixels to one,
// white fading to pale blue towards its foot, on black (black is cut out).
void writeFont(const std::string& root) {
  constexpr int kCell = 25, kPerRow = 10, kScale = 3;
  Canvas c(256, 256);
  for (int i = 0; i < kGlyphCount; ++i) {
    const int x0 = (i % kPerRow) * kCell + (kCell - kGlyphWidth * kScale) / 2;
    const int y0 = (i / kPerRow) * kCell + (kCell - kGlyphHeight * kScale) / 2;
    const char ch = static_cast<char>(kFirstGlyph + i);
    for (int gy = 0; gy < kGlyphHeight; ++gy)
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        if (!glyphPixel(ch, gx, gy)) continue;
        const float shade = 1.0f - 0.35f * static_cast<float>(gy) / (kGlyphHeight - 1);
        for (int k = 0; k < kScale * kScale; ++k)
          c.set(x0 + gx * kScale + k % kScale, y0 + gy * kScale + k / kScale, {shade, shade, shade});
      }
  }
  const Palette palette = rampPalette({hex(0x101820), hex(0x90B0FF), hex(0xFFFFFF)});
  savePicture(root, "DATA/FONT.GIF", encodeGif(256, 256, intensityIndices(c), palette));
}

// The main flare: a white-hot core, a warm halo, six soft rays and a thin
// horizontal streak, black at the border.
void writeMainFlare(const std::string& root) {
  Canvas c(256, 256);
  c.paint([](int, int, float u, float v) {
    const float x = u * 2.0f - 1.0f, y = v * 2.0f - 1.0f;
    const float r = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x);
    const float core = std::exp(-r * r * 60.0f);
    const float halo = 0.55f * std::exp(-r * 4.5f);
    const float rays = 0.35f * std::pow(std::fabs(std::cos(3.0f * angle)), 60.0f) * std::exp(-r * 2.5f);
    const float streak = 0.5f * std::exp(-y * y * 900.0f) * std::exp(-std::fabs(x) * 2.0f);
    const float edge = smoothstep(1.0f, 0.8f, r);
    Rgb out =
        plus(scaled(hex(0xFFFFFF), core + streak), plus(scaled(hex(0xFFB060), halo), scaled(hex(0xFFE0C0), rays)));
    return scaled(out, edge);
  });
  savePicture(root, "flare/CANDLE.JPG", encodeJpeg(c));
}

enum class GhostShape { kDisc, kRing, kHexagon, kGlow };

struct Ghost {
  const char* name;
  int size;
  GhostShape shape;
  unsigned hue;
};

// The chain of ghosts, in the flare set's order; the larger ghosts get the
// larger pictures.
constexpr Ghost kGhosts[] = {
    {"flare/FAR1.GIF", 64, GhostShape::kDisc, 0x4070FF},      {"flare/NEAR1.GIF", 64, GhostShape::kRing, 0xFF9040},
    {"flare/NEAR2.GIF", 128, GhostShape::kHexagon, 0xA0FFB0}, {"flare/NEAR3.GIF", 64, GhostShape::kDisc, 0xB070FF},
    {"flare/NEAR4.GIF", 64, GhostShape::kRing, 0x40E0FF},     {"flare/NEAR5.GIF", 32, GhostShape::kGlow, 0xFFFFFF},
    {"flare/NEAR6.GIF", 64, GhostShape::kDisc, 0xFFE040},     {"flare/NEAR7.GIF", 128, GhostShape::kRing, 0x5080FF},
    {"flare/NEAR8.GIF", 128, GhostShape::kHexagon, 0xFFB040}, {"flare/NEAR9.GIF", 64, GhostShape::kDisc, 0xFF5040},
    {"flare/NEAR10.GIF", 64, GhostShape::kHexagon, 0x40FFD0}, {"flare/NEAR11.GIF", 64, GhostShape::kRing, 0x80FF60},
    {"flare/NEAR12.GIF", 128, GhostShape::kDisc, 0xFF80B0},   {"flare/NEAR13.GIF", 128, GhostShape::kRing, 0xC080FF},
};

float ghostIntensity(GhostShape shape, float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  float v = 0.0f;
  switch (shape) {
    case GhostShape::kDisc: {
      const float rim = (r - 0.78f) / 0.05f;
      v = 0.5f * smoothstep(0.85f, 0.75f, r) + 0.3f * std::exp(-rim * rim);
      break;
    }
    case GhostShape::kRing: {
      const float d = (r - 0.7f) / 0.08f;
      v = std::exp(-d * d);
      break;
    }
    case GhostShape::kHexagon: {
      const float ax = std::fabs(x), ay = std::fabs(y);
      const float d = std::fmax(ax * 0.8660254f + ay * 0.5f, ay);
      const float rim = (d - 0.76f) / 0.04f;
      v = 0.45f * smoothstep(0.8f, 0.72f, d) + 0.35f * std::exp(-rim * rim);
      break;
    }
    case GhostShape::kGlow:
      v = std::exp(-r * r * 6.0f);
      break;
  }
  return v * smoothstep(1.0f, 0.9f, r);
}

void writeGhosts(const std::string& root) {
  for (const Ghost& g : kGhosts) {
    Canvas c(g.size, g.size);
    c.paint([&](int, int, float u, float v) {
      const float i = ghostIntensity(g.shape, u * 2.0f - 1.0f, v * 2.0f - 1.0f);
      return Rgb{i, i, i};
    });
    const Rgb hue = hex(g.hue);
    // Ghosts are faint: their brightest is well below white.
    const Palette palette =
        rampPalette({scaled(hue, 0.02f), scaled(hue, 0.45f), scaled(mix(hue, hex(0xFFFFFF), 0.4f), 0.85f)});
    savePicture(root, g.name, encodeGif(g.size, g.size, intensityIndices(c), palette));
  }
}

}  // namespace

void writeStartupPictures(const std::string& root) {
  writeLoader(root);
  writeFont(root);
  writeMainFlare(root);
  writeGhosts(root);
}

}  // namespace demogen
