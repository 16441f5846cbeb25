// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pictures through libpng: every colour type and bit depth arrives as
// 8-bit R, G, B, A, rows top first. libpng's errors jump back here and fail
// the load; neither errors nor warnings are printed (the library's default
// handlers would write to standard error).
//
// setjmp/longjmp skip C++ destructors, so the decoding function holds no
// object that has one; the pixel pointer is volatile because it changes
// between the setjmp and a possible jump.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/alloc_tracker.h"
#include "gfx/picture.h"
#include "gfx/picture_local.h"

namespace {

constexpr size_t kSignatureSize = 8;

struct MemorySource {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->pos) png_error(png, "data ends early");
  std::memcpy(out, source->data + source->pos, length);
  source->pos += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// Alpha of its own: an alpha channel or a transparency chunk.
bool carriesAlpha(png_structp png, png_infop info) {
  return (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
         png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

// Asks libpng for 8-bit RGBA whatever the file holds.
void requestRgba(png_structp png, png_infop info) {
  const int colourType = png_get_color_type(png, info);
  png_set_scale_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    png_set_tRNS_to_alpha(png);
  else if ((colourType & PNG_COLOR_MASK_ALPHA) == 0)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// Deflate packs at most 1032 bytes into one (a 258-byte match in two bits),
// so a file too short for the rows its header promises is cut or lying;
// refusing it before the picture is allocated keeps a few damaged bytes from
// claiming up to a gigabyte.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool dataCanHoldRows(png_structp png, png_infop info, size_t size) {
  const uint64_t rowBytes = png_get_rowbytes(png, info);  // as stored, before any transform
  return rowBytes * png_get_image_height(png, info) <= uint64_t{size} * kMaxDeflateRatio;
}

int decode(png_structp png, png_infop info, size_t size, Picture* picture, bool* hasAlpha) {
  unsigned char* volatile pixels = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    if (pixels != nullptr) TRACKED_FREE(pixels);
    return 0;
  }
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!pictureSideValid(width) || !pictureSideValid(height) || !dataCanHoldRows(png, info, size)) return 0;
  const bool alpha = carriesAlpha(png, info);
  requestRgba(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != stride) return 0;  // a combination the requests did not cover
  pixels = static_cast<unsigned char*>(TRACKED_MALLOC(static_cast<int>(stride * height)));  // at most 2^30
  // Interlaced pictures come pass by pass, each filling in the same rows.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + stride * y, nullptr);
  // Chunks after the image data are not needed; a file cut after its
  // pixels still gives its picture.
  picture->width = static_cast<int>(width);
  picture->height = static_cast<int>(height);
  picture->pixels = pixels;
  if (hasAlpha != nullptr) *hasAlpha = alpha;
  return 1;
}

}  // namespace

int readPngMemory(const unsigned char* data, size_t size, Picture* picture, bool* hasAlpha) {
  if (hasAlpha != nullptr) *hasAlpha = false;
  if (picture == nullptr) return 0;
  *picture = Picture{};
  if (data == nullptr || size < kSignatureSize || png_sig_cmp(data, 0, kSignatureSize) != 0) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (png == nullptr) return 0;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  MemorySource source{data, size, 0};
  png_set_read_fn(png, &source, readFromMemory);
  const int result = decode(png, info, size, picture, hasAlpha);
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

int readPng(const char* path, Picture* picture, bool* hasAlpha) {
  if (hasAlpha != nullptr) *hasAlpha = false;
  if (picture != nullptr) *picture = Picture{};
  std::vector<unsigned char> bytes;
  if (!readPictureFile(path, &bytes)) return 0;
  return readPngMemory(bytes.data(), bytes.size(), picture, hasAlpha);
}
