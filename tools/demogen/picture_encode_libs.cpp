// SPDX-License-Identifier: GPL-2.0-or-later
// The formats written through their libraries: JPEG (libjpeg) and PNG
// (libpng). Both libraries give the same bytes for the same input, and no
// time stamp is written.
#include <png.h>

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <cstdlib>

#include <jpeglib.h>

#include "demogen/picture_encode.h"
#include "demogen/picture_encode_local.h"

namespace demogen {

Bytes encodeJpeg(const Canvas& canvas, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // on error libjpeg prints and ends the generator
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(canvas.width());
  info.image_height = static_cast<JDIMENSION>(canvas.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(canvas.width()) * 3);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const Rgb c = canvas.color(x, y);
      row[x * 3] = toByte(c.r);
      row[x * 3 + 1] = toByte(c.g);
      row[x * 3 + 2] = toByte(c.b);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

namespace {

void appendPngData(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushPngData(png_structp) {}

// libpng reports errors by a long jump back here; the jump target has a
// function of its own so that no local changes after setjmp.
bool writePngImage(png_structp png, png_infop info, png_bytep* rows, png_uint_32 width, png_uint_32 height,
                   int colorType) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

Bytes encodePng(const Canvas& canvas, bool withAlpha) {
  Bytes out;
  const int channels = withAlpha ? 4 : 3;
  std::vector<png_byte> pixels(static_cast<size_t>(canvas.width()) * canvas.height() * channels);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      png_byte* p = &pixels[(static_cast<size_t>(y) * canvas.width() + x) * channels];
      const Rgb c = canvas.color(x, y);
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
      if (withAlpha) p[3] = toByte(canvas.alpha(x, y));
    }
  std::vector<png_bytep> rows(static_cast<size_t>(canvas.height()));
  for (int y = 0; y < canvas.height(); ++y) rows[y] = &pixels[static_cast<size_t>(y) * canvas.width() * channels];

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info != nullptr) png_set_write_fn(png, &out, appendPngData, flushPngData);
  if (info == nullptr || !writePngImage(png, info, rows.data(), static_cast<png_uint_32>(canvas.width()),
                                        static_cast<png_uint_32>(canvas.height()),
                                        withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)) {
    std::fprintf(stderr, "demogen: PNG encoding failed\n");
    std::exit(1);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace demogen
