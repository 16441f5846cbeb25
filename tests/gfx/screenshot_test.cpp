// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/screenshot.h"

#include <GL/gl.h>
#include <png.h>

#include <vector>

#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// Draws a red picture with a green bottom third, saves it through writeBackBufferPng and decodes
// the file with libpng to compare size and pixels. GL counts rows from the bottom and PNG from the
// top, so the two colours show whether the rows were turned over. A second test covers the
// failures.
TEST(ScreenshotTest, WritesTheBackBufferTopRowFirst) {
  ScratchDir dir;
  GlTestContext gl(40, 30);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 40, 10);  // the bottom third is green
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  ASSERT_TRUE(writeBackBufferPng("shot.png", 40, 30));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, "shot.png"));
  EXPECT_EQ(image.width, 40u);
  EXPECT_EQ(image.height, 30u);
  // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  auto pixel = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * 40 + x) * 3]; };
  EXPECT_EQ(pixel(5, 0)[0], 255);  // top: red
  EXPECT_EQ(pixel(5, 0)[1], 0);
  EXPECT_EQ(pixel(5, 29)[0], 0);   // bottom: green
  EXPECT_EQ(pixel(5, 29)[1], 255);
}

TEST(ScreenshotTest, UnwritablePathFails) {
  ScratchDir dir;
  GlTestContext gl(8, 8);
  EXPECT_FALSE(writeBackBufferPng("no-such-folder/shot.png", 8, 8));
  // The folder exists here, so it is the zero width that must be refused.
  EXPECT_FALSE(writeBackBufferPng("empty.png", 0, 8));
}

}  // namespace
