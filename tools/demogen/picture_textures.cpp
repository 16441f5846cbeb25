// SPDX-License-Identifier: GPL-2.0-or-later
// The scene textures for surfaces: rock, metal, floor tiles, grid, leaf,
// the render-target test card, water, the knot's stripes and the figures'
// skin. (Particles and flames: picture_particles.cpp; the sky:
// picture_sky.cpp.)
#include <algorithm>
#include <cmath>
#include <vector>

#include "demogen/picture_noise.h"
#include "demogen/picture_parts.h"

namespace demogen {
namespace {

constexpr float kPi = 3.14159265f;

void writeRock(const std::string& root) {
  const Noise noise(101);
  Canvas c(256, 256);
  c.paint([&](int, int, float u, float v) {
    const float base = noise.fbm(u * 8.0f, v * 8.0f, 5, 8);
    const float ridge = 1.0f - std::fabs(2.0f * noise.fbm(u * 4.0f + 17.0f, v * 4.0f + 5.0f, 4, 4) - 1.0f);
    const float crack = smoothstep(0.93f, 0.99f, ridge);
    const Rgb stone = mix(hex(0x4A4038), hex(0xA89C8A), smoothstep(0.25f, 0.75f, base));
    return scaled(stone, (0.8f + 0.3f * ridge) * (1.0f - 0.6f * crack));
  });
  savePicture(root, "DATA/ROCK.JPG", encodeJpeg(c));
}

void writeMetal(const std::string& root) {
  const Noise noise(102);
  Canvas c(128, 128);
  c.paint([&](int, int, float u, float v) {
    const float streaks = noise.fbm(u * 4.0f, v * 64.0f, 4, 4, 64);
    const float sheen = noise.fbm(u * 2.0f, v * 2.0f, 2, 2);
    const float t = clamp01(0.5f + (streaks - 0.5f) * 1.2f + (sheen - 0.5f) * 0.5f);
    return mix(hex(0x6A727C), hex(0xD0D8E0), t);
  });
  savePicture(root, "DATA/METAL.PNG", encodePng(c, false));
}

// 8-bit floor tiles: palette 0..15 grout greys, 16..135 the cream tone,
// 136..255 the terracotta tone, each tone from shadow to light.
void writeTiles(const std::string& root) {
  constexpr int kSize = 128, kTile = 32, kGrout = 2;
  Palette palette{};
  for (int i = 0; i < 16; ++i) palette.colors[i] = scaled(hex(0x303030), 0.5f + i / 30.0f);
  for (int i = 0; i < 120; ++i) {
    const float t = static_cast<float>(i) / 119.0f;
    palette.colors[16 + i] = mix(hex(0x6A6050), hex(0xF0E6D0), t);
    palette.colors[136 + i] = mix(hex(0x5A2A18), hex(0xD0784A), t);
  }
  const Noise noise(103);
  std::vector<uint8_t> indices(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int tx = x % kTile, ty = y % kTile;
      uint8_t index;
      if (tx < kGrout || ty < kGrout) {
        index = static_cast<uint8_t>(noise.value(x * 0.5f, y * 0.5f, 64) * 15.0f);
      } else {
        const bool cream = ((x / kTile) + (y / kTile)) % 2 == 0;
        const float grain = noise.fbm(x / 16.0f, y / 16.0f, 3, 8);
        // Light on the tile's upper-left rim, shadow on the lower-right.
        const float bevel = tx < kGrout + 2 || ty < kGrout + 2 ? 0.2f
                            : tx > kTile - 3 || ty > kTile - 3 ? -0.25f
                                                               : 0.0f;
        const float shade = clamp01(0.55f + 0.35f * (grain - 0.5f) * 2.0f + bevel);
        index = static_cast<uint8_t>((cream ? 16 : 136) + static_cast<int>(shade * 119.0f));
      }
      indices[y * kSize + x] = index;
    }
  savePicture(root, "DATA/TILES.BMP", encodeBmp8(kSize, kSize, indices, palette));
}

void writeGrid(const std::string& root) {
  Canvas c(64, 64);
  c.paint([](int x, int y, float, float) {
    const int dx = std::min(x % 16, 16 - x % 16), dy = std::min(y % 16, 16 - y % 16);
    const int d = std::min(dx, dy);
    const float i = d == 0 ? 1.0f : d == 1 ? 0.35f : 0.0f;
    return Rgb{i, i, i};
  });
  const Palette palette = rampPalette({hex(0x003040), hex(0x20E0FF), hex(0xE0FFFF)});
  savePicture(root, "DATA/GRID.GIF", encodeGif(64, 64, intensityIndices(c), palette));
}

// A leaf along the diagonal from the lower-left stem to the upper-right tip,
// with a midrib and side veins; black around it is cut out.
void writeLeaf(const std::string& root) {
  const float ax = 10, ay = 54, bx = 56, by = 8;  // base and tip
  const float length = std::hypot(bx - ax, by - ay);
  const float ux = (bx - ax) / length, uy = (by - ay) / length;
  Canvas c(64, 64);
  c.paint([&](int, int, float u, float v) {
    const float px = u * 64.0f - ax, py = v * 64.0f - ay;
    const float along = (px * ux + py * uy) / length;  // 0 at the base, 1 at the tip
    const float across = std::fabs(px * -uy + py * ux);
    if (along <= 0.0f || along >= 1.0f) return Rgb{0, 0, 0};
    const float halfWidth = 0.3f * length * std::pow(std::sin(kPi * along), 0.8f) * (1.0f - 0.3f * along);
    if (across >= halfWidth) return Rgb{0, 0, 0};
    float i = 0.45f + 0.25f * along + 0.15f * (1.0f - across / halfWidth);
    if (across < 0.9f) i = 0.95f;
    const float vein = std::fmod(along * length - across * 0.9f + 40.0f, 7.0f);
    if (vein < 0.9f) i = std::max(i, 0.8f);
    return Rgb{i, i, i};
  });
  drawLine(c, 4, 60, ax + 1, ay - 1, 1.5f, {0.4f, 0.4f, 0.4f});  // the stem
  const Palette palette = rampPalette({hex(0x0C2A08), hex(0x3C8A20), hex(0xC8F070)});
  savePicture(root, "DATA/LEAF.GIF", encodeGif(64, 64, intensityIndices(c), palette));
}

// A test card: colour bars, a grey ramp and "NO SIGNAL". The show renders
// another scene into this texture; the card is what it starts as.
void writeScreen(const std::string& root) {
  static const unsigned kBars[] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0};
  Canvas c(128, 128);
  c.paint([](int x, int y, float u, float v) {
    if (v < 0.66f) return hex(kBars[std::min(6, x * 7 / 128)]);
    if (v < 0.75f) return mix(hex(0x000000), hex(0xFFFFFF), u);
    return hex(0x101010);
  });
  fillRoundRect(c, 24, 40, 104, 60, 3, hex(0x000000));
  drawTextCentered(c, 64, 50, "NO SIGNAL", 1.0f, hex(0xFFFFFF));
  savePicture(root, "DATA/SCREEN.BMP", encodeBmp24(c));
}

void writeWater(const std::string& root) {
  const Noise noise(104);
  Canvas c(200, 150);
  c.paint([&](int, int, float u, float v) {
    const float x = u * 200.0f, y = v * 150.0f;
    float h = 0.5f + 0.12f * std::sin(x * 0.11f + y * 0.05f) + 0.1f * std::sin(x * -0.04f + y * 0.13f + 1.3f) +
              0.08f * std::sin(x * 0.19f - y * 0.09f + 2.1f);
    h += 0.35f * (noise.fbm(u * 6.0f, v * 6.0f, 4, 6) - 0.5f);
    h = clamp01(h);
    return plus(mix(hex(0x0A2A50), hex(0x3C8CC8), h), scaled(hex(0xE0F4FF), std::pow(h, 6.0f) * 0.8f));
  });
  savePicture(root, "DATA/WATER.JPG", encodeJpeg(c));
}

// Eight bands across the picture, orange and teal by turns, with dark seams
// and a rounded shading across.
void writeKnot(const std::string& root) {
  Canvas c(128, 128);
  c.paint([](int x, int, float, float v) {
    const int band = x / 16, inBand = x % 16;
    const Rgb colour = band % 2 == 0 ? hex(0xF08030) : hex(0x20A0A0);
    const float seam = inBand < 2 ? 0.25f : 1.0f;
    return scaled(colour, seam * (0.7f + 0.3f * std::sin(kPi * v)));
  });
  savePicture(root, "DATA/KNOT.PNG", encodePng(c, false));
}

// The figures' texture in three regions: the head (top-left quarter: hair
// above, a face towards the left half), the torso (top-right quarter: suit
// with a chest emblem) and the limbs (bottom half: suit fabric with a stripe
// down the middle).
void writeSkin(const std::string& root) {
  const Noise noise(105);
  Canvas c(128, 128);
  c.paint([&](int, int, float u, float v) {
    const float grain = noise.fbm(u * 16.0f, v * 16.0f, 3, 16);
    if (v < 0.5f && u < 0.5f) {
      if (v * 2.0f < 0.3f) return scaled(hex(0x4A2C18), 0.8f + 0.4f * grain);
      return scaled(hex(0xE0B090), 0.9f + 0.2f * grain);
    }
    if (v < 0.5f) return scaled(hex(0x2850A0), 0.85f + 0.3f * grain);
    const float weave = 0.9f + 0.1f * std::sin((u + v) * 128.0f);
    if (std::fabs(u - 0.5f) < 0.05f) return scaled(hex(0xE0C040), weave);
    return scaled(hex(0x304070), weave * (0.85f + 0.3f * grain));
  });
  // The face looks along the head's first quarter turn.
  for (float ex : {0.19f, 0.31f}) fillDisc(c, ex * 64.0f, 0.45f * 64.0f, 2.2f, hex(0x202020));
  drawLine(c, 0.2f * 64.0f, 0.65f * 64.0f, 0.3f * 64.0f, 0.65f * 64.0f, 1.5f, hex(0x803030));
  fillDisc(c, 96, 26, 12, hex(0xE0C040));
  drawTextCentered(c, 96, 26, "V", 2.0f, hex(0x2850A0));
  savePicture(root, "DATA/SKIN.JPG", encodeJpeg(c));
}

}  // namespace

void writeSceneTextures(const std::string& root) {
  writeRock(root);
  writeMetal(root);
  writeTiles(root);
  writeGrid(root);
  writeLeaf(root);
  writeScreen(root);
  writeWater(root);
  writeKnot(root);
  writeSkin(root);
  writeParticlePictures(root);
}

}  // namespace demogen
