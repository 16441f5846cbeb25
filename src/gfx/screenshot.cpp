#include "gfx/screenshot.h"

#include <GL/gl.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "platform/platform.h"

namespace {

bool writePng(FILE* file, const std::vector<unsigned char>& rgb, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 3;
  // GL's rows run bottom-up; the picture's run top-down.
  for (int row = height - 1; row >= 0; --row)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + stride * static_cast<size_t>(row)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writeBackBufferPng(const char* path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  FILE* file = platform::openDataFile(path, "wb");
  if (file == nullptr) return false;
  const bool ok = writePng(file, rgb, width, height);
  return std::fclose(file) == 0 && ok;
}

void takeDueShots(float frameTime) {
  for (int i = 0; i < g_run.shotCount; ++i) {
    Shot& shot = g_run.shots[i];
    if (shot.taken || frameTime < shot.frame) continue;
    shot.taken = true;
    if (!writeBackBufferPng(shot.file, g_driver->width, g_driver->height)) {
      shot.failed = true;
      writeLog("\n PROGRAM: -- cannot write the picture %s ", shot.file);
      std::fprintf(stderr, "vexmont: cannot write the picture %s\n", shot.file);
    }
  }
}

bool allShotsWritten() {
  bool all = true;
  for (int i = 0; i < g_run.shotCount; ++i) {
    const Shot& shot = g_run.shots[i];
    if (shot.failed) all = false;
    if (shot.taken) continue;
    all = false;
    std::fprintf(stderr, "vexmont: no picture for %s: the run ended before frame %g\n", shot.file,
                 static_cast<double>(shot.frame));
  }
  return all;
}
