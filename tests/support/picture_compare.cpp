// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/picture_compare.h"

#include <png.h>

#include <cstdlib>

#include "support/picture_files.h"

// Measures how far apart two RGB pictures are and moves pictures to and from PNG files. Bytes are
// compared by index, so both pictures must hold their rows in the same order. An empty picture
// counts as fully different, even from another empty one, so a failed read cannot pass as a match.
PictureDifference compare(const Picture& a, const Picture& b) {
  PictureDifference d;
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) {
    d.meanAbsolute = d.worstBlock = 255.0;
    return d;
  }
  long total = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) total += std::abs(a.rgb[i] - b.rgb[i]);
  d.meanAbsolute = static_cast<double>(total) / static_cast<double>(a.rgb.size());
  for (int by = 0; by < a.height; by += 8)
    for (int bx = 0; bx < a.width; bx += 8) {
      long sum = 0;
      int count = 0;
      for (int y = by; y < by + 8 && y < a.height; ++y)
        for (int x = bx; x < bx + 8 && x < a.width; ++x)
          for (int k = 0; k < 3; ++k) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3 + k;
            sum += std::abs(a.rgb[i] - b.rgb[i]);
            ++count;
          }
      // Blocks at the right and top or bottom edge may be cut short, so the divisor is the samples
      // really visited: 2x8 pixels give 48.
      const double mean = static_cast<double>(sum) / count;
      // Strictly greater: of equally bad blocks the first one visited is kept.
      if (mean > d.worstBlock) {
        d.worstBlock = mean;
        d.worstX = bx;
        d.worstY = by;
      }
    }
  return d;
}

Picture readPngPicture(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
  // Stride 0 means tightly packed rows. With no background given, libpng blends transparent pixels
  // over the buffer's zeros, that is, black.
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  return picture;
}

void writePictureForPeople(const std::string& name, const Picture& bottomUp) {
  std::vector<uint8_t> topDown(bottomUp.rgb.size());
  const size_t row = static_cast<size_t>(bottomUp.width) * 3;
  // With height 3, output row 0 takes source row 2.
  for (int y = 0; y < bottomUp.height; ++y)
    std::copy(bottomUp.rgb.begin() + static_cast<long>((bottomUp.height - 1 - y) * row),
              bottomUp.rgb.begin() + static_cast<long>((bottomUp.height - y) * row), topDown.begin() + static_cast<long>(y * row));
  writePng(std::string(VEXMONT_TEST_OUTPUT_DIR) + "/" + name, bottomUp.width, bottomUp.height, 3, topDown);
}
