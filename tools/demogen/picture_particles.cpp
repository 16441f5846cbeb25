// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures for additive materials and particles: the glow, the spark and
// the eight frames of a looping flame with their frame list. All are bright
// on black, so that alpha taken from brightness leaves the black clear.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demogen/demogen.h"
#include "demogen/picture_noise.h"
#include "demogen/picture_parts.h"

namespace demogen {
namespace {

constexpr int kFireFrames = 8;

void writeGlow(const std::string& root) {
  Canvas c(64, 64);
  c.paint([](int, int, float u, float v) {
    const float x = u * 2.0f - 1.0f, y = v * 2.0f - 1.0f;
    const float r = std::sqrt(x * x + y * y);
    const float i = std::exp(-r * r * 5.0f) * smoothstep(1.0f, 0.7f, r);
    return scaled(mix(hex(0xFF9040), hex(0xFFFFFF), i * i), i);
  });
  savePicture(root, "DATA/GLOW.PNG", encodePng(c, false));
}

void writeSpark(const std::string& root) {
  Canvas c(32, 32);
  c.paint([](int, int, float u, float v) {
    const float x = (u - 0.5f) * 32.0f, y = (v - 0.5f) * 32.0f;
    const float r = std::sqrt(x * x + y * y);
    const float core = std::exp(-r * r / 6.0f);
    const float rays = std::exp(-std::fabs(x) / 1.2f) * std::exp(-std::fabs(y) / 6.0f) +
                       std::exp(-std::fabs(y) / 1.2f) * std::exp(-std::fabs(x) / 6.0f);
    const float i = clamp01(core + 0.7f * rays) * smoothstep(16.0f, 12.0f, r);
    return scaled(mix(hex(0xFFD080), hex(0xFFFFFF), core), i);
  });
  savePicture(root, "DATA/SPARK.PNG", encodePng(c, false));
}

// Black, red, orange, yellow, white.
Rgb fireColour(float i) {
  static const unsigned kStops[] = {0x000000, 0xB01800, 0xFF7000, 0xFFD030, 0xFFFFF0};
  const float t = clamp01(i) * 4.0f;
  const int s = std::min(3, static_cast<int>(t));
  return mix(hex(kStops[s]), hex(kStops[s + 1]), t - static_cast<float>(s));
}

// The flame rises through noise that repeats every four cells upwards; each
// frame moves it half a cell, so the eighth frame leads back to the first.
void writeFire(const std::string& root) {
  const Noise noise(106);
  std::string list = "{\n  \"MatFrames\" \"<8>\"\n";
  for (int frame = 0; frame < kFireFrames; ++frame) {
    Canvas c(64, 64);
    c.paint([&](int, int, float u, float v) {
      const float n = noise.fbm(u * 4.0f, v * 4.0f + 0.5f * static_cast<float>(frame), 4, 4, 4);
      const float halfWidth = 0.36f * std::pow(v, 0.7f);
      const float across = halfWidth > 0.0f ? 1.0f - std::fabs(u - 0.5f) / halfWidth : 0.0f;
      const float height = smoothstep(0.05f, 0.55f, v) * smoothstep(1.0f, 0.9f, v);
      return fireColour(clamp01(across * height * (0.6f + 0.9f * n) - 0.25f));
    });
    char name[32];
    std::snprintf(name, sizeof name, "DATA/FIRE%02d.PNG", frame + 1);
    savePicture(root, name, encodePng(c, false));
    list += "  \"Frame" + std::to_string(frame) + "\" \"<" + name + ">\"\n";
  }
  list += "}\n";
  writeTextFile(root + "/DATA/FIRE.ANI", list);
}

}  // namespace

void writeParticlePictures(const std::string& root) {
  writeGlow(root);
  writeSpark(root);
  writeFire(root);
}

}  // namespace demogen
