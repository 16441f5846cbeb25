// SPDX-License-Identifier: GPL-2.0-or-later
// The shared look of the title pictures: glowing titles and a starry
// backdrop.
#include <algorithm>
#include <cmath>
#include <vector>

#include "demogen/demogen.h"
#include "demogen/picture_parts.h"

namespace demogen {
namespace {

// One pass of a box blur of `radius` along rows (step 1) or columns (step
// width) of a w x h plane.
void boxBlurPass(std::vector<float>& plane, int w, int h, int radius, bool alongRows) {
  std::vector<float> line;
  const int length = alongRows ? w : h, lines = alongRows ? h : w;
  for (int l = 0; l < lines; ++l) {
    // Sums go to this buffer first, because writing into the plane at once would feed blurred
    // values into the sums of later pixels.
    line.assign(static_cast<size_t>(length), 0.0f);
    auto at = [&](int i) -> float& {
      return alongRows ? plane[static_cast<size_t>(l) * w + i] : plane[static_cast<size_t>(i) * w + l];
    };
    for (int i = 0; i < length; ++i) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k) {
        const int j = i + k;
        if (j >= 0 && j < length) sum += at(j);
      }
      // The divisor stays at the full window even where samples fall outside and count as zero, so
      // the blur fades towards the picture's edges.
      line[i] = sum / static_cast<float>(2 * radius + 1);
    }
    for (int i = 0; i < length; ++i) at(i) = line[i];
  }
}

}  // namespace

void drawGlowingTitle(Canvas& canvas, float cx, float cy, const std::string& text, float scale, Rgb top, Rgb bottom,
                      Rgb glow) {
  const int w = canvas.width(), h = canvas.height();
  Canvas mask(w, h);
  // Drawn in white on a canvas of its own, so that the red channel serves as the letters'
  // coverage, both for the halo and for the final blend.
  drawTextCentered(mask, cx, cy, text, scale, {1, 1, 1});
  std::vector<float> halo(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) halo[static_cast<size_t>(y) * w + x] = mask.color(x, y).r;
  // Grows with the letters but never drops below 2: scale 10 gives 8, scale 1 gives 2.
  const int radius = std::max(2, static_cast<int>(scale * 0.8f));
  // Blurring twice turns the box's flat falloff into a sloping one that reaches 2 * radius pixels.
  for (int pass = 0; pass < 2; ++pass) {
    boxBlurPass(halo, w, h, radius, true);
    boxBlurPass(halo, w, h, radius, false);
  }
  const float y0 = cy - textHeight(scale) * 0.5f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The glow goes on before the letter, so that the blend below covers it where the mask is
      // full.
      canvas.addLight(x, y, glow, std::min(1.0f, halo[static_cast<size_t>(y) * w + x] * 1.6f));
      const float t = clamp01((static_cast<float>(y) + 0.5f - y0) / textHeight(scale));
      canvas.blend(x, y, mix(top, bottom, t), mask.color(x, y).r);
    }
}

void paintNightBackdrop(Canvas& canvas, uint32_t seed) {
  const Rgb high = hex(0x050818), low = hex(0x1A1030);
  canvas.paint([&](int, int, float, float v) { return mix(high, low, v * v); });
  Lcg lcg(seed);
  // One star per 400 pixels: 512 x 384 gives 491.
  const int stars = canvas.width() * canvas.height() / 400;
  for (int i = 0; i < stars; ++i) {
    // The draws share one generator, so changing their order or number changes the picture a seed
    // gives.
    const float x = lcg.range(0.0f, static_cast<float>(canvas.width()));
    const float y = lcg.range(0.0f, static_cast<float>(canvas.height()));
    const float brightness = lcg.range(0.2f, 1.0f);
    const float size = lcg.unit() < 0.08f ? 1.2f : 0.6f;
    fillDisc(canvas, x, y, size, mix(hex(0xA0B0FF), hex(0xFFFFFF), brightness), brightness);
  }
}

}  // namespace demogen
