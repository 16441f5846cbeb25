// SPDX-License-Identifier: GPL-2.0-or-later
// File encoders for the generated pictures, one per format the program
// reads: JPEG (libjpeg), PNG (libpng), GIF and BMP (written here). Each turns
// a finished canvas (or palette indices) into the bytes of a file.
#pragma once

#include <cstdint>
#include <vector>

#include "demogen/picture_canvas.h"

namespace demogen {

using Bytes = std::vector<uint8_t>;

// 256 colours, index 0 first.
struct Palette {
  Rgb colors[256];
};

// Index 0 black, then 1..255 running through `stops` (at least one colour),
// evenly spaced; used for pictures drawn as one intensity.
Palette rampPalette(const std::vector<Rgb>& stops);
// Canvas intensities (the red channel, 0..1) as palette indices: 0 only for
// exact black, so that black stays the transparent colour of cut-outs.
std::vector<uint8_t> intensityIndices(const Canvas& canvas);

// Baseline JPEG, colour, the given quality (1..100).
Bytes encodeJpeg(const Canvas& canvas, int quality = 92);
// 8-bit PNG: RGB, or RGBA with the canvas alpha when `withAlpha`.
Bytes encodePng(const Canvas& canvas, bool withAlpha);
// GIF89a with a 256-colour global table, no extension blocks, the image
// descriptor right behind the table (the layout the program reads).
Bytes encodeGif(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette);
// Uncompressed Windows bitmaps, rows bottom first: 24-bit from a canvas,
// 8-bit from indices and a palette.
Bytes encodeBmp24(const Canvas& canvas);
Bytes encodeBmp8(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette);

}  // namespace demogen
