// SPDX-License-Identifier: GPL-2.0-or-later
// The program's icon at the sizes a desktop asks for: a dark rounded tile
// with a (2, 3) torus knot drawn as a glowing tube, the show's own motif.
// Drawn at each size (not scaled down) so the small one stays crisp.
#include <cmath>
#include <string>

#include "demogen/demogen.h"
#include "demogen/picture_canvas.h"
#include "demogen/picture_encode.h"

namespace demogen {
namespace {

constexpr float kPi = 3.14159265f;

Canvas drawIcon(int size) {
  const float s = static_cast<float>(size);
  Canvas canvas(size, size, {0, 0, 0}, 0.0f);  // transparent around the tile
  const float margin = s * 0.04f;
  fillRoundRect(canvas, margin, margin, s - margin, s - margin, s * 0.18f, hex(0x141c3a));
  // A soft light from the top of the tile.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (canvas.alpha(x, y) > 0.0f) canvas.addLight(x, y, hex(0x2a3f7a), 0.6f * (1.0f - y / s));
  // The knot: r = 2 + cos(3t), turned twice around the centre, drawn as
  // short thick segments, the back half darker than the front.
  const int steps = 240;
  const float cx = s * 0.5f, cy = s * 0.5f, scale = s * 0.12f, width = std::max(2.0f, s * 0.075f);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < steps; ++i) {
      const float t0 = 2 * kPi * i / steps, t1 = 2 * kPi * (i + 1) / steps;
      const float r0 = 2 + std::cos(3 * t0), r1 = 2 + std::cos(3 * t1);
      const bool front = std::sin(3 * t0) >= 0.0f;
      if (front != (pass == 1)) continue;
      const Rgb colour = mix(hex(0x19c2c2), hex(0xff8a1f), 0.5f + 0.5f * std::sin(2 * t0));
      drawLine(canvas, cx + scale * r0 * std::cos(2 * t0), cy + scale * r0 * std::sin(2 * t0),
               cx + scale * r1 * std::cos(2 * t1), cy + scale * r1 * std::sin(2 * t1), width,
               front ? colour : scaled(colour, 0.55f));
    }
  }
  return canvas;
}

}  // namespace

void writeIcons(const std::string& folder) {
  makeFolders(folder);
  for (int size : kIconSizes) {
    const Bytes png = encodePng(drawIcon(size), true);
    writeFileBytes(folder + "/vexmont-" + std::to_string(size) + ".png", png.data(), png.size());
  }
}

}  // namespace demogen
