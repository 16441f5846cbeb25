// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/demo_folder.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "audio/xm_writer.h"
#include "gfx/material.h"
#include "scene/scene_builder.h"
#include "support/picture_files.h"
#include "support/picture_fixtures.h"
#include "support/test_support.h"

namespace demo {
namespace {

// Builds demo folders out of generated pictures, tunes, scenes and text, all at paths relative to
// the process's current folder. writeMinimalShow chains the pieces: the basics, a scene, an engine
// block naming the scene, a layout naming that script and a timeline naming the layout. Each link
// is just a file name inside a text, so renaming one file means changing the text that points to
// it. Folders are made before the files that go into them.
void makeFolder(const char* path) { mkdir(path, 0755); }

void writeSolidJpeg(const std::string& path, int width, int height, unsigned char r, unsigned char g,
                    unsigned char b) {
  std::vector<uint8_t> samples;
  // Three samples per pixel, to match the 3 components given to makeJpeg: 16x16 needs 768.
  for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {r, g, b});
  const fixtures::Bytes bytes = fixtures::makeJpeg(width, height, 3, samples);
  writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

void writeFile(const std::string& path, const std::string& text) { writeWholeFile(path, text); }

void writeSolidTexinfo(const std::string& path, const std::string& picture, uint32_t rgb) {
  writeSolidBmp24(picture, 8, 8, rgb);
  Material m;
  // snprintf cuts a name too long for the fixed field and still ends it with a zero byte.
  std::snprintf(m.MatName, sizeof m.MatName, "%s", "Solid");
  std::snprintf(m.BaseName, sizeof m.BaseName, "%s", picture.c_str());
  m.Textured = 1;
  m.MipMap = 0;
  m.Alpha = 1.0f;
  m.Ambient[0] = m.Ambient[1] = m.Ambient[2] = 1.0f;
  m.Diffuse[0] = m.Diffuse[1] = m.Diffuse[2] = 1.0f;
  FILE* f = std::fopen(path.c_str(), "wb");
  writeTexinfo(f, m);
  std::fclose(f);
}

void writeShowBasics() {
  makeFolder("DATA");
  makeFolder("flare");
  makeFolder("msx");
  writeSolidJpeg("DATA/LOADER.JPG", 16, 16, 40, 40, 40);
  writeSolidGif("DATA/FONT.GIF", 256, 16, 0xFFFFFF);
  writeSolidJpeg("flare/CANDLE.JPG", 16, 16, 255, 255, 255);
  writeSolidGif("flare/FAR1.GIF", 4, 4, 0xFFFFFF);
  for (int i = 1; i <= 13; ++i) writeSolidGif("flare/NEAR" + std::to_string(i) + ".GIF", 4, 4, 0xFFFFFF);
  // The panel's pictures; data files are found ignoring letter case, so
  // "Data/" and "data/butts/" are these folders too.
  makeFolder("DATA/butts");
  for (const char* name : {"DATA/loader.jpg", "DATA/endcv1.jpg", "DATA/endcv2.jpg", "DATA/butts/crest2.jpg"})
    writeSolidJpeg(name, 16, 16, 90, 90, 90);
  // One 4x4 RGB buffer of 48 bytes serves every PNG below; a change of size or channels must
  // change it too.
  const std::vector<uint8_t> grey(4 * 4 * 3, 128);
  for (const char* name : {"DATA/black2.png", "DATA/ex_clicked.png", "DATA/ex_unclicked.png", "DATA/pan_clicked.png",
                           "DATA/pan_unclicked.png", "DATA/panel0.png", "DATA/panel1.png", "DATA/butts/cursor.png",
                           "DATA/butts/ampli.png"})
    writePng(name, 4, 4, 3, grey);
  for (int i = 0; i <= 10; ++i) writePng("DATA/butts/" + std::to_string(i) + ".png", 4, 4, 3, grey);
  XmTune tune;
  tune.orders = 8;
  for (int i = 0; i <= 10; ++i) {
    char name[32];
    // %02d pads the number (TUNE00, TUNE10), unlike the button pictures above, which are plain
    // 0.png to 10.png.
    std::snprintf(name, sizeof name, "msx/TUNE%02d.XM", i);
    writeWholeFile(name, writeXm(tune));
  }
}

void writeScene(const std::string& path, const SceneSpec& spec) {
  SceneBuilder b;
  b.material("Screen", {0.8f, 0.8f, 0.8f}, spec.screenTexture, spec.screenTransparency, spec.screenAdditive);
  // Texture coordinates spread over the box so a rendered-in texture shows.
  const std::vector<float> vertices = {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2};
  // Two triangles share the diagonal from corner 0 to corner 2, making a flat 4x4 square in the
  // plane y = 0.
  const std::vector<uint16_t> faces = {0, 1, 2, 0, 2, 3};
  const std::vector<float> texels = {0, 0, 1, 0, 1, 1, 0, 1};
  b.mesh("Box", vertices, faces, "Screen", {{0, {0, 0, 0}}}, texels);
  b.camera("Camera01", {{0, {0, -10, 0}}}, {0, 0, 0}, 45.0f);
  // On the same axis as Camera01 but 40 units away instead of 10, so the square appears a quarter
  // as large.
  if (spec.secondCamera) b.camera("Camera02", {{0, {0, -40, 0}}}, {0, 0, 0}, 45.0f);
  b.spot("Spot01", {0, -20, 20}, {0, 0, 0}, {1, 1, 1}, 60.0f);
  b.omni("Omni01", {0, -10, 10}, {1, 1, 1});
  b.save(path);
}

// Keys keep their given order and duplicates stay. Values are wrapped in angle brackets without
// escaping: MainLayer with main.txt becomes "MainLayer" "<main.txt>".
std::string block(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "{\n";
  for (const auto& [key, value] : keys) text += "\"" + key + "\" \"<" + value + ">\"\n";
  return text + "}\n";
}

std::string engine(const std::string& scene, const std::string& clearColor, float frameLoop,
                   const std::string& extra) {
  char loop[32];
  // %g drops trailing zeros, so 100.0f is written as 100.
  std::snprintf(loop, sizeof loop, "%g", frameLoop);
  // `extra` goes in verbatim before the closing brace, so it must bring its own quotes, brackets
  // and line ends.
  std::string text = "{\n\"classname\" \"<engine>\"\n\"filename\" \"<" + scene + ">\"\n\"frameloop\" \"<" + loop +
                     ">\"\n\"clearback\" \"<1>\"\n\"clearcolor\" \"<" + clearColor + ">\"\n" + extra;
  return text + "}\n";
}

void writeMinimalShow(const std::string& clearColor) {
  writeShowBasics();
  writeScene("scene.3ds");
  writeFile("main.txt", engine("scene.3ds", clearColor));
  writeFile("layout.txt", block({{"MainLayer", "main.txt"}}));
  writeFile("timeline.mx", "# one layout, looping\n100 0 layout.txt\n");
}

}  // namespace demo
