// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/platform.h"

// Encodes rows of 8-bit pixels as PNG through libpng, into a stream the caller keeps open or into
// a data file opened and closed here. The path version checks the picture before opening, so a bad
// size or channel count touches no file, then hands its stream to the other function. A libpng
// error jumps back to the setjmp, which frees the structures and gives false.
bool writePngStream(FILE* file, const PngRows& rows, int compression, bool keepAlpha) {
  if (rows.width <= 0 || rows.height <= 0 || (rows.channels != 3 && rows.channels != 4)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const bool alpha = keepAlpha && rows.channels == 4;
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (compression >= 0) png_set_compression_level(png, compression);
  png_write_info(png, info);
  // libpng drops the fourth byte of every pixel itself.
  if (rows.channels == 4 && !alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  const size_t stride = static_cast<size_t>(rows.width) * static_cast<size_t>(rows.channels);
  for (int i = 0; i < rows.height; ++i) {
    // PNG stores the top row first, so a bottom-up picture of height 3 sends rows 2, 1, 0.
    const int row = rows.bottomUp ? rows.height - 1 - i : i;
    png_write_row(png, const_cast<png_bytep>(rows.pixels + stride * static_cast<size_t>(row)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePngFile(const char* path, const PngRows& rows, int compression, bool keepAlpha) {
  if (rows.width <= 0 || rows.height <= 0 || (rows.channels != 3 && rows.channels != 4)) return false;
  FILE* file = platform::openDataFile(path, "wb");
  if (file == nullptr) return false;
  const bool ok = writePngStream(file, rows, compression, keepAlpha);
  // The close comes first in the expression, so it happens even after a failed write, and a
  // failing close also gives false.
  return std::fclose(file) == 0 && ok;
}
