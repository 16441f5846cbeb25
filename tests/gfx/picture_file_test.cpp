// SPDX-License-Identifier: GPL-2.0-or-later
// The file faces: data files are found ignoring letter case, and a missing
// file is a plain failure.
#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "picture_test_util.h"

namespace {

using picture_test::Bytes;

// Checks the readers that take a path instead of bytes. fileCases builds one tiny valid file per
// format and pairs it with a reader, and both tests walk that list: one writes each file and opens
// it under different letter case, the other opens names that were never written.
class PictureFileTest : public picture_test::PictureTest {};

struct FileCase {
  // Serves as the file extension as well as the trace label.
  const char* format;
  Bytes bytes;
  int (*read)(const char* path, Picture* picture);
};

// The GIF and PNG readers take a third argument; these wrappers pass the shared globals so that
// all four readers fit FileCase::read.
int readGifFile(const char* path, Picture* picture) { return readGif(path, picture, picture_test::g_palette); }
int readPngFile(const char* path, Picture* picture) { return readPng(path, picture, &picture_test::g_hasAlpha); }

std::vector<FileCase> fileCases() {
  fixtures::GifSpec gif;
  gif.width = 2;
  gif.height = 2;
  gif.indices = {0, 1, 1, 0};
  gif.minCodeSize = 2;
  // Twelve bytes are four RGB entries, as many as a code size of 2 can index.
  gif.globalTable = std::vector<uint8_t>(12, 200);
  fixtures::BmpSpec bmp;
  bmp.width = 2;
  bmp.height = 2;
  bmp.pixels = {1, 2, 3, 4};
  fixtures::PngSpec png;
  png.width = 2;
  png.height = 2;
  png.colourType = PNG_COLOR_TYPE_GRAY;
  png.samples = {1, 2, 3, 4};
  return {
      {"gif", fixtures::makeGif(gif), readGifFile},
      {"bmp", fixtures::makeBmp(bmp), readBmp},
      {"jpg", fixtures::makeJpeg(2, 2, 1, {10, 20, 30, 40}), readJpeg},
      {"png", fixtures::makePng(png), readPngFile},
  };
}

TEST_F(PictureFileTest, FilesAreFoundIgnoringLetterCase) {
  ASSERT_EQ(mkdir("Pics", 0700), 0);
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.format);
    fixtures::writeBytes(std::string("Pics/Picture.") + c.format, c.bytes);
    // Both the directory and the file name differ in case from what was written, so each part of
    // the path has to be matched.
    const std::string asNamed = std::string("PICS/picture.") + c.format;
    Picture picture;
    ASSERT_EQ(c.read(asNamed.c_str(), &picture), 1);
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    freePicture(&picture);
  }
}

TEST_F(PictureFileTest, MissingFilesFail) {
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.format);
    const std::string name = std::string("missing.") + c.format;
    Picture picture;
    EXPECT_EQ(c.read(name.c_str(), &picture), 0);
    EXPECT_EQ(picture.pixels, nullptr);
  }
  EXPECT_NE(log().find("\n FreeJPG: -- Cannot open missing.jpg "), std::string::npos);
}

}  // namespace
