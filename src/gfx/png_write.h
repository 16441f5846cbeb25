// SPDX-License-Identifier: GPL-2.0-or-later
// Writing 8-bit RGB and RGBA pictures as PNG files: shots and exported
// frames.
#pragma once

#include <cstdio>

struct PngRows {
  const unsigned char* pixels;  // the first row in memory
  int width, height;
  int channels;    // 3 (RGB) or 4 (RGBA)
  bool bottomUp;   // rows stored bottom row first, as GL reads them
};

// Writes the picture to `path` (a data-file name); `compression` is zlib's
// level, 0 to 9 (-1: its default). False when the file cannot be written.
// `keepAlpha` false drops a fourth channel and writes RGB.
bool writePngFile(const char* path, const PngRows& rows, int compression, bool keepAlpha);
// The same into an open file (left open).
bool writePngStream(FILE* file, const PngRows& rows, int compression, bool keepAlpha);
