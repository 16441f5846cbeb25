// SPDX-License-Identifier: GPL-2.0-or-later
#include "overlay_fixture.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/picture_fixtures.h"

namespace {

double standingClock() { return 5000.0; }

// The cast to one byte keeps the low eight bits of each shift, so 0x405060 gives 0x40, 0x50, 0x60;
// an 8 by 8 picture comes to 192 bytes.
std::vector<uint8_t> solidRgb(int width, int height, uint32_t rgb) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < width * height; ++i)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
  return bytes;
}

void solidPng(const std::string& path, uint32_t rgb) { writePng(path, 8, 8, 3, solidRgb(8, 8, rgb)); }

void solidJpeg(const std::string& path, uint32_t rgb) {
  fixtures::writeBytes(path, fixtures::makeJpeg(16, 16, 3, solidRgb(16, 16, rgb)));
}

}  // namespace

// Paths are relative, so the scratch folder must already be current. "Data" is made before
// "Data/butts", which needs its parent.
void writeOverlayPictures() {
  mkdir("Data", 0755);
  mkdir("Data/butts", 0755);
  solidJpeg("Data/loader.jpg", kLoaderColour);
  solidJpeg("Data/endcv1.jpg", kEndCover1Colour);
  solidJpeg("Data/endcv2.jpg", kEndCover2Colour);
  solidPng("Data/black2.png", 0x000000);
  solidJpeg("Data/butts/crest2.jpg", kLogoColour);
  solidPng("Data/ex_clicked.png", kCornerOverColour);
  solidPng("Data/ex_unclicked.png", kCornerAwayColour);
  solidPng("Data/pan_clicked.png", kCornerOverColour);
  solidPng("Data/pan_unclicked.png", kCornerAwayColour);
  solidPng("Data/panel0.png", kPanelColour);
  solidPng("Data/panel1.png", kShadeColour);
  for (int i = 0; i < kTuneCount; ++i) solidPng("Data/butts/" + std::to_string(i) + ".png", kButtonColour);
  solidPng("Data/butts/cursor.png", kCursorColour);
  solidPng("Data/butts/ampli.png", kLevelBarColour);
}

OverlayTest::OverlayTest() = default;

// The pictures must exist before overlayLoad reads them, and the sound layer and clock are set
// before musicStart so that the music starts on the fakes. The overlay state, input and finish
// flag are globals, cleared here so no test inherits them.
void OverlayTest::SetUp() {
  writeOverlayPictures();
  overlayResetState();
  g_input = InputState{};
  playbackFinished = 0;
  setMusicSoundLayer(&layer);
  setMusicClock(standingClock);
  musicStart();
  overlayLoad();
  glViewport(0, 0, kScreen, kScreen);
}

// The music stops while its sound layer is still set; the pointer is then cleared because `layer`
// dies with the fixture.
void OverlayTest::TearDown() {
  overlayFree();
  musicStop();
  setMusicSoundLayer(nullptr);
  setMusicClock(nullptr);
}

void OverlayTest::frame(float t, uint32_t background) {
  glClearColor(((background >> 16) & 0xFF) / 255.0f, ((background >> 8) & 0xFF) / 255.0f, (background & 0xFF) / 255.0f,
               1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  overlayDraw(t);
}

Rgb OverlayTest::at(float u, float v) {
  int x = static_cast<int>(u * kScreen);
  // GL counts rows from the bottom: v = 0.25 is row 128 from the top, so y = 511 - 128 = 383.
  int y = kScreen - 1 - static_cast<int>(v * kScreen);
  // A coordinate of exactly 1 would land one pixel outside: u = 1 gives 512, clamped to 511.
  x = x < 0 ? 0 : x >= kScreen ? kScreen - 1 : x;
  y = y < 0 ? 0 : y >= kScreen ? kScreen - 1 : y;
  unsigned char rgb[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgb);
  return Rgb{rgb[0], rgb[1], rgb[2]};
}

void OverlayTest::moveTo(int x, int y) {
  g_input.mouseX = x;
  g_input.mouseY = y;
  g_input.mouseButtons = 0;
}

// The click stays set over later frames until the overlay consumes it or a test overwrites it.
void OverlayTest::clickAt(int x, int y) {
  g_input.mouseX = x;
  g_input.mouseY = y;
  g_input.mouseButtons = kClickLeft;
}

namespace {

// x, y, width, height in 512ths, as the panel's pictures are laid out.
constexpr int kPlaces[kTuneCount][4] = {
    {231, 69, 40, 27},   {20, 129, 151, 34}, {181, 129, 78, 34}, {269, 129, 87, 34},
    {365, 129, 118, 34}, {65, 163, 122, 31}, {196, 163, 82, 31}, {285, 163, 71, 31},
    {362, 163, 73, 31},  {78, 225, 163, 34}, {250, 225, 175, 34},
};

}  // namespace

// Halves round down: button 3 gives 269 + 87 / 2 = 312.
int OverlayTest::buttonCentreX(int i) { return kPlaces[i][0] + kPlaces[i][2] / 2; }
int OverlayTest::buttonCentreY(int i) { return kPlaces[i][1] + kPlaces[i][3] / 2; }

// This is a toggle, so the panel must be hidden and at rest beforehand.
float OverlayTest::showPanel(float t) {
  clickAt(490, 5);  // the panel button
  frame(t);
  moveTo(300, 400);
  // The slide settles only in a frame drawn past its end, after that frame's input is handled, so
  // buttons respond from the next one.
  frame(t + kPanelSlideFrames + 1.0f);
  return t + kPanelSlideFrames + 2.0f;
}

bool OverlayTest::called(const std::string& line) const {
  for (const std::string& c : layer.calls)
    if (c == line) return true;
  return false;
}
