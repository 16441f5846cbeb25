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

class PictureFileTest : public picture_test::PictureTest {};

// One signature for all four readers, so the tests can loop over formats. readBmp and readJpeg fit
// it as they are; the GIF and PNG readers take a third argument and go through the adapters below.
struct FileCase {
  const char* format;
  Bytes bytes;
  int (*read)(const char* path, Picture* picture);
};

// The palette lands in a global that the next GIF read overwrites; these tests look only at the
// result and the picture.
int readGifFile(const char* path, Picture* picture) { return readGif(path, picture, picture_test::g_palette); }
int readPngFile(const char* path, Picture* picture) { return readPng(path, picture, &picture_test::g_hasAlpha); }

// One 2x2 picture per format. The format string doubles as the file's extension, so it has to stay
// a bare suffix.
std::vector<FileCase> fileCases() {
  fixtures::GifSpec gif;
  gif.width = 2;
  gif.height = 2;
  gif.indices = {0, 1, 1, 0};
  gif.minCodeSize = 2;
  // Twelve bytes are four RGB entries, one for each index a minimum code size of 2 allows (0 to
  // 3).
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
    // Both the directory and the file name differ in case from what was written: Pics/Picture.gif
    // is asked for as PICS/picture.gif.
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
  // Checked after the loop, and only for the JPEG reader; find() lets other text stand around the
  // message.
  EXPECT_NE(log().find("\n FreeJPG: -- Cannot open missing.jpg "), std::string::npos);
}

// Why a file does not load as a picture, for the message that refuses it.
TEST_F(PictureFileTest, AFailureIsDescribedByWhatTheFileHolds) {
  // PNG stores its integers high byte first.
  auto be32 = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Bytes pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto pngHeader = [&](uint32_t w, uint32_t h) {
    // 13 is the length of the IHDR data: two 4-byte sides and five single bytes. The chunk's CRC
    // is left off, so the sides must be reported from the header fields alone.
    return join({pngSignature, be32(13), {'I', 'H', 'D', 'R'}, be32(w), be32(h), {8, 2, 0, 0, 0}});
  };
  fixtures::PngSpec small;
  small.width = 4;
  small.height = 4;
  small.samples.assign(4 * 4 * 3, 100);
  // The signature and the IHDR chunk take 33 bytes, so the first 40 keep the 4x4 size readable but
  // hold no pixels.
  const Bytes good = fixtures::makePng(small);
  // The size cases follow each format's byte order. The BMP height 60 79 FE FF is little-endian
  // -100000, a top-down picture, reported as 100000. The JPEG frame header gives height before
  // width: 4E 20 is 20000, 4E 21 is 20001.
  const struct {
    const char* name;
    Bytes bytes;  // empty with `missing`: no file at all
    bool missing;
    const char* why;
  } cases[] = {
      {"gone.png", {}, true, "cannot be opened: No such file or directory"},
      {"empty.png", {}, false, "empty or unreadable"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, false, "not a GIF, JPEG, PNG or BMP picture"},
      {"wide.png", pngHeader(20000, 20), false, "a PNG picture of 20000x20: the sides must be 1 to 16384"},
      {"cut.png", Bytes(good.begin(), good.begin() + 40), false, "a PNG picture of 4x4, damaged or of a kind not read"},
      {"flat.gif", {'G', 'I', 'F', '8', '9', 'a', 16, 0, 0, 0}, false, "a GIF picture of 16x0: the sides must be 1 to 16384"},
      {"tall.bmp", join({{'B', 'M'}, Bytes(16, 0), {16, 0, 0, 0}, {0x60, 0x79, 0xFE, 0xFF}}), false,
       "a BMP picture of 16x100000: the sides must be 1 to 16384"},
      {"huge.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x4E, 0x20, 0x4E, 0x21, 3},
       false, "a JPEG picture of 20001x20000: the sides must be 1 to 16384"},
  };
  for (const auto& c : cases) {
    // Empty bytes alone are ambiguous: an empty file is created here, while a missing one is left
    // uncreated so that opening it fails.
    if (c.bytes.empty() && !c.missing) writeWholeFile(c.name, "");
    if (!c.bytes.empty()) fixtures::writeBytes(c.name, c.bytes);
    char why[256] = {};
    describePictureFailure(c.name, why, sizeof why);
    EXPECT_STREQ(why, c.why) << c.name;
  }
}

}  // namespace
