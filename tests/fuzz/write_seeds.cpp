// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the small seed inputs the test fixtures know how to make into
// OUT/KIND/ (scripts/fuzz-seeds.sh adds the sample show's files beside
// them): pictures of every colour type and layout the decoders take, short
// tunes, a scene, a two-frame character model and minimal texts of each
// format. Usage: write_seeds OUT
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/xm_writer.h"
#include "support/demo_folder.h"
#include "support/picture_fixtures.h"

namespace {

using fixtures::Bytes;

// Root folder of the output, set once by main before any writer runs. Both put overloads build
// their paths from it, so a call made while it is still empty would aim at "/" plus the kind.
std::string g_out;

// The folder is made on every call, which does nothing when it already exists, so writers can come
// in any order. This form of create_directories throws on failure, and nothing here catches it.
void put(const std::string& kind, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(g_out + "/" + kind);
  fixtures::writeBytes(g_out + "/" + kind + "/" + name, bytes);
}

// Passes the characters on unchanged: no terminating zero is added, so the file is exactly as long
// as the string.
void put(const std::string& kind, const std::string& name, const std::string& text) {
  put(kind, name, Bytes(text.begin(), text.end()));
}

// Sample values that climb by step and wrap at 256. ramp(64, 4) ends at 252 and ramp(256, 1) at
// 255, so both just fit, and ramp(192, 1) ends at 191.
std::vector<uint8_t> ramp(int count, int step) {
  std::vector<uint8_t> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = static_cast<uint8_t>(i * step);
  return values;
}

void writePictures() {
  fixtures::BmpSpec bmp24;
  bmp24.width = 3;
  bmp24.height = 2;
  // Three 24-bit pixels take 9 bytes, which BMP pads to 12, so this width brings row padding into
  // play.
  bmp24.pixels = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0, 0x808080};
  put("bmp", "rgb24.bmp", fixtures::makeBmp(bmp24));
  // A negative height is how BMP marks rows stored top to bottom.
  fixtures::BmpSpec bmp8{4, -2, 8, {0, 1, 2, 3, 3, 2, 1, 0}, {0x000000, 0xff0000, 0x00ff00, 0x0000ff}};
  put("bmp", "palette8-top-down.bmp", fixtures::makeBmp(bmp8));

  fixtures::GifSpec gif;
  gif.width = 4;
  gif.height = 4;
  gif.indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
  // Two bits are enough for the indices 0 to 3, matching the four RGB entries of the table below.
  gif.minCodeSize = 2;
  gif.globalTable = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  put("gif", "global.gif", fixtures::makeGif(gif));
  gif.interlaced = true;
  gif.extensions = true;
  // The spec is reused, so the global table stays set beside the local one.
  gif.localTable = gif.globalTable;
  put("gif", "interlaced-local-extensions.gif", fixtures::makeGif(gif));

  // The sample count must be width times height times components: 64 for grey, 192 for three
  // components, 256 for four.
  put("jpeg", "grey.jpg", fixtures::makeJpeg(8, 8, 1, ramp(64, 4)));
  put("jpeg", "rgb.jpg", fixtures::makeJpeg(8, 8, 3, ramp(192, 1)));
  put("jpeg", "progressive.jpg", fixtures::makeJpeg(8, 8, 3, ramp(192, 1), fixtures::JpegScans::kProgressive));
  put("jpeg", "cmyk.jpg", fixtures::makeJpeg(8, 8, 4, ramp(256, 1)));

  fixtures::PngSpec rgb;
  rgb.width = 2;
  rgb.height = 2;
  rgb.samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  put("png", "rgb.png", fixtures::makePng(rgb));
  fixtures::PngSpec rgba;
  rgba.width = 2;
  rgba.colourType = 6;
  rgba.bitDepth = 16;
  // Eight samples make two RGBA pixels: an opaque-range red at half alpha, then a fully
  // transparent green.
  rgba.samples = {65535, 0, 0, 32768, 0, 65535, 0, 0};
  put("png", "rgba16.png", fixtures::makePng(rgba));
  // Colour type 3 at 4 bits per index; the last list holds the alpha of entries 0, 1 and 2, from
  // opaque to clear.
  fixtures::PngSpec palette{2, 2, 3, 4, {0, 1, 2, 1}, {0, 0, 0, 255, 0, 0, 0, 255, 0}, {255, 128, 0}};
  palette.interlaced = true;
  put("png", "palette4-trns-interlaced.png", fixtures::makePng(palette));
  fixtures::PngSpec grey;
  grey.width = 3;
  grey.colourType = 0;
  grey.bitDepth = 1;
  grey.samples = {0, 1, 0};
  // Grey level 1 is the transparent one, so only the middle pixel of the three is see-through.
  grey.greyTransparent = 1;
  put("png", "grey1-trns.png", fixtures::makePng(grey));
}

void writeTunes() {
  const std::string tune = writeXm(XmTune{});
  put("xm", "short.xm", Bytes(tune.begin(), tune.end()));
  XmTune four;
  four.channels = 4;
  four.orders = 2;
  four.version = 0x0103;
  const std::string second = writeXm(four);
  put("xm", "four-channels.xm", Bytes(second.begin(), second.end()));
}

// Writes the low byte first whatever the host's byte order: 2 becomes 02 00 00 00.
void putU32(Bytes* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Copies the bit pattern with memcpy, since reading a float through an integer pointer is
// undefined. 1.0f is 0x3f800000 and lands as 00 00 80 3f.
void putFloat(Bytes* out, float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

// Two frames of one triangle that moves, plus a vertex no triangle uses.
void writeModel() {
  Bytes out;
  putU32(&out, 7485768);  // 'H' '9' 'r' 0
  putU32(&out, 2);
  for (int frame = 0; frame < 2; ++frame) {
    // Vertex count, then triangle count. They must agree with the arrays below: 4 vertices need 12
    // coordinates and 8 texture values, 1 triangle needs 3 indices.
    putU32(&out, 4);
    putU32(&out, 1);
    // Only the first vertex moves: its z is the frame number, 0 and then 1.
    const float xyz[] = {0, 0, float(frame), 2, 0, 0, 0, 2, 0, 5, 5, 5};
    for (float v : xyz) putFloat(&out, v);
    const float st[] = {0, 0, 1, 0, 0, 1, 0.5f, 0.5f};
    for (float v : st) putFloat(&out, v);
    for (uint32_t i : {0u, 1u, 2u}) putU32(&out, i);
  }
  put("character_model", "two-frames.mdl", out);
}

void writeTexts() {
  const std::string script = demo::engine("scenes/scene.3ds", "0 0 1") +
                             demo::block({{"classname", "flare"}, {"name", "Omni01"}, {"FrameRange_0", "0 50 0"}});
  put("scene_script", "engine-flare.txt", script);
  put("script_reader", "engine-flare.txt", script);
  put("layout", "two-layers.txt",
      demo::block({{"MainLayer", "scripts/main.txt"},
                   {"NumOfLayers", "2"},
                   {"Layer0", "scripts/a.txt"},
                   {"Material0", "Screen"},
                   {"Alpha_line_0", "1"},
                   {"Abeg_val_0", "0"},
                   {"Abeg_frame_0", "10"},
                   {"Aend_val_0", "1"},
                   {"Aend_frame_0", "40"},
                   {"Layer1", "scripts/b.txt"},
                   {"Material1", "Floor"}}));
  // The third line names the first layout again in capitals, so the seed holds a repeated path
  // that differs only in case.
  put("timeline", "three-lines.mx", "# end frame, time shift, layout\n100 0 layouts/a.txt\n250 5 layouts/b.txt\n300 0 LAYOUTS/A.TXT\n400 0 <END>\n");
  put("frame_list", "three.ani",
      demo::block({{"MatFrames", "3"}, {"Frame0", "a.png"}, {"Frame1", "b.png"}, {"Frame2", "c.png"}}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds OUT\n");
    return 2;
  }
  // Must come before the writers, which all read it through put.
  g_out = argv[1];
  writePictures();
  writeTunes();
  writeModel();
  writeTexts();
  // writeScene is handed a full path and does not go through put, so the folder is made here
  // first.
  std::filesystem::create_directories(g_out + "/reader3ds");
  demo::writeScene(g_out + "/reader3ds/box-camera-lights.3ds");
  return 0;
}
