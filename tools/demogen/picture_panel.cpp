// SPDX-License-Identifier: GPL-2.0-or-later
// The overlay panel's pictures. The panel draws each over a rectangle of
// the screen and blends it one of three ways, which decides the drawing:
//   plain (alpha 1 from the picture rule): the covers, the black fade, the
//     shade, the corner buttons (these four PNGs carry their own alpha so
//     that the buttons are round) and the level bar;
//   logo blend: the crest, bright on black;
//   alpha from brightness: the panel picture and the tune buttons, so black
//     is clear and the labels are the most opaque;
//   black cut out: the cursor.
// Folder names follow the program's "Data/" and "data/" spellings ignoring
// case: all of them are written into "DATA" and "DATA/butts".
#include <algorithm>
#include <cmath>
#include <vector>

#include "demogen/demogen.h"
#include "demogen/picture_parts.h"

namespace demogen {
namespace {

const Rgb kWhite = {1, 1, 1};

void writeCovers(const std::string& root) {
  Canvas first(640, 480);
  paintNightBackdrop(first, 7101);
  drawGlowingTitle(first, 320, 200, "THANK YOU", 8.0f, kWhite, hex(0xFFD090), hex(0xA04020));
  drawTextCentered(first, 320, 290, "FOR WATCHING", 4.0f, hex(0xE0C8B0));
  drawTextCentered(first, 320, 440, "VEXMONT", 2.0f, hex(0x8088A8));
  savePicture(root, "DATA/endcv1.jpg", encodeJpeg(first));

  Canvas second(512, 384);
  paintNightBackdrop(second, 7102);
  drawGlowingTitle(second, 256, 110, "VEXMONT", 6.0f, kWhite, hex(0x8FB4FF), hex(0x3050C0));
  const char* lines[] = {"PICTURES, SCENES AND TUNES", "MADE BY CODE ALONE", "", "SEE YOU AGAIN"};
  for (int i = 0; i < 4; ++i) drawTextCentered(second, 256, 200.0f + 28.0f * i, lines[i], 2.0f, hex(0xC0C8E8));
  savePicture(root, "DATA/endcv2.jpg", encodeJpeg(second));

  Canvas black(64, 64);
  savePicture(root, "DATA/black2.png", encodePng(black, false));
}

// The crest: a glowing ring around a large V, on black.
void writeCrest(const std::string& root) {
  Canvas c(320, 240);
  const float cx = 160, cy = 120;
  c.paint([&](int, int, float u, float v) {
    const float x = (u - 0.5f) * 320.0f, y = (v - 0.5f) * 240.0f;
    const float r = std::sqrt(x * x + y * y);
    const float ring =
        std::exp(-std::pow((r - 96.0f) / 5.0f, 2.0f)) + 0.35f * std::exp(-std::pow((r - 84.0f) / 2.0f, 2.0f));
    const float inner = 0.18f * smoothstep(82.0f, 60.0f, r);
    return plus(scaled(hex(0x70A0FF), ring), scaled(hex(0x203070), inner));
  });
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 0.5235988f;
    fillDisc(c, cx + 108.0f * std::cos(a), cy + 108.0f * std::sin(a), 2.5f, hex(0xC0D8FF));
  }
  drawGlowingTitle(c, cx, cy, "V", 12.0f, kWhite, hex(0x90B0FF), hex(0x4060D0));
  savePicture(root, "DATA/butts/crest2.jpg", encodeJpeg(c));
}

// A round corner button on a clear background with its symbol: the exit
// cross or the panel's three bars.
Canvas cornerButton(bool exitSymbol, bool mouseOver) {
  Canvas c(48, 48, {0, 0, 0}, 0.0f);
  const Rgb face =
      exitSymbol ? (mouseOver ? hex(0xE04030) : hex(0x703838)) : (mouseOver ? hex(0x30B0E0) : hex(0x385870));
  fillDisc(c, 24, 24, 21, face);
  for (int y = 0; y < 48; ++y)  // lit from above
    for (int x = 0; x < 48; ++x)
      if (c.alpha(x, y) > 0.0f) c.addLight(x, y, kWhite, 0.25f * clamp01((24.0f - static_cast<float>(y)) / 24.0f));
  strokeRoundRect(c, 3, 3, 45, 45, 21, 2.0f, mouseOver ? kWhite : hex(0xA0A0A0));
  const Rgb ink = mouseOver ? kWhite : hex(0xD0D0D0);
  if (exitSymbol) {
    drawLine(c, 15, 15, 33, 33, 4.0f, ink);
    drawLine(c, 33, 15, 15, 33, 4.0f, ink);
  } else {
    for (int i = 0; i < 3; ++i) drawLine(c, 14, 16.0f + 8.0f * i, 34, 16.0f + 8.0f * i, 3.5f, ink);
  }
  return c;
}

void writeCornerButtons(const std::string& root) {
  savePicture(root, "DATA/ex_clicked.png", encodePng(cornerButton(true, true), true));
  savePicture(root, "DATA/ex_unclicked.png", encodePng(cornerButton(true, false), true));
  savePicture(root, "DATA/pan_clicked.png", encodePng(cornerButton(false, true), true));
  savePicture(root, "DATA/pan_unclicked.png", encodePng(cornerButton(false, false), true));
}

// The tune buttons' places on the panel in 512ths of the screen (x, y,
// width, height), as the panel lays them out.
struct ButtonPlace {
  int x, y, width, height;
};
constexpr ButtonPlace kButtonPlaces[kTunes] = {
    {231, 69, 40, 27},   {20, 129, 151, 34}, {181, 129, 78, 34},  {269, 129, 87, 34},
    {365, 129, 118, 34}, {65, 163, 122, 31}, {196, 163, 82, 31},  {285, 163, 71, 31},
    {362, 163, 73, 31},  {78, 225, 163, 34}, {250, 225, 175, 34},
};
// The panel picture is 512 x 384 (a 4:3 screen), so a place's y and height
// shrink by this factor there; the button pictures use the same square
// pixels at twice the size.
constexpr float kPanelYScale = 384.0f / 512.0f;

void writePanel(const std::string& root) {
  Canvas panel(512, 384);
  const float top = 52.0f * kPanelYScale, bottom = 272.0f * kPanelYScale;
  fillRoundRect(panel, 8, top, 504, bottom, 12, hex(0x141C38));
  strokeRoundRect(panel, 8, top, 504, bottom, 12, 2.0f, hex(0x8090C0));
  drawTextCentered(panel, 256, 22, "CHOOSE A TUNE", 3.0f, kWhite);
  drawLine(panel, 120, 36, 392, 36, 1.5f, hex(0x6070A0));
  drawTextCentered(panel, 256, bottom + 16.0f, "LEFT, RIGHT: PREVIOUS, NEXT TUNE    SPACE: LEAVE", 1.0f, hex(0xB0B8D8));
  savePicture(root, "DATA/panel0.png", encodePng(panel, false));

  Canvas shade(256, 192);
  shade.paint([](int, int, float, float v) { return mix(hex(0x000010), hex(0x182040), v); });
  savePicture(root, "DATA/panel1.png", encodePng(shade, false));
}

// The label of a button: the largest scale at which the title fits on one
// line, or on two lines split at its last space.
void drawLabel(Canvas& c, const std::string& title) {
  const float roomX = static_cast<float>(c.width()) - 12.0f, roomY = static_cast<float>(c.height()) - 8.0f;
  const size_t split = title.rfind(' ');
  const float cx = static_cast<float>(c.width()) * 0.5f, cy = static_cast<float>(c.height()) * 0.5f;
  for (float scale = 3.0f; scale >= 1.0f; scale -= 1.0f) {
    if (textWidth(title, scale) <= roomX && textHeight(scale) <= roomY) {
      drawTextCentered(c, cx, cy, title, scale, kWhite);
      return;
    }
    if (split == std::string::npos) continue;
    const std::string first = title.substr(0, split), second = title.substr(split + 1);
    const float lineStep = textHeight(scale) + 2.0f * scale;
    if (std::max(textWidth(first, scale), textWidth(second, scale)) <= roomX && lineStep + textHeight(scale) <= roomY) {
      drawTextCentered(c, cx, cy - lineStep * 0.5f, first, scale, kWhite);
      drawTextCentered(c, cx, cy + lineStep * 0.5f, second, scale, kWhite);
      return;
    }
  }
  drawTextCentered(c, cx, cy, title, 1.0f, kWhite);  // the smallest, even if it spills
}

void writeTuneButtons(const std::string& root) {
  for (int i = 0; i < kTunes; ++i) {
    const ButtonPlace& place = kButtonPlaces[i];
    const int w = place.width * 2;
    const int h = static_cast<int>(std::lround(place.height * 2 * kPanelYScale));
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    fillRoundRect(c, 1, 1, fw - 1, fh - 1, 6, hex(0x3C4458));
    strokeRoundRect(c, 2, 2, fw - 2, fh - 2, 5, 2.0f, hex(0xB8C0D0));
    drawLabel(c, tuneTitle(i));
    savePicture(root, "DATA/butts/" + std::to_string(i) + ".png", encodePng(c, false));
  }
}

bool insidePolygon(const std::vector<float>& xy, float px, float py) {
  bool inside = false;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = xy[i * 2], yi = xy[i * 2 + 1], xj = xy[j * 2], yj = xy[j * 2 + 1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

float distanceToOutline(const std::vector<float>& xy, float px, float py) {
  float best = 1e9f;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float ax = xy[j * 2], ay = xy[j * 2 + 1], bx = xy[i * 2], by = xy[i * 2 + 1];
    const float dx = bx - ax, dy = by - ay;
    const float t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    best = std::min(best, std::hypot(px - ax - t * dx, py - ay - t * dy));
  }
  return best;
}

// The cursor: a white arrow with a dark grey rim (not black: black is cut
// out) whose tip is the picture's top-left corner.
void writeCursor(const std::string& root) {
  const std::vector<float> arrow = {1.5f,  1.5f,  1.5f,  25,    7.5f,  19.5f, 12.5f,
                                    29.5f, 16.5f, 27.5f, 11.5f, 17.5f, 19.5f, 17.5f};
  Canvas c(32, 32);
  c.paint([&](int, int, float u, float v) {
    const float px = u * 32.0f, py = v * 32.0f;
    const float d = distanceToOutline(arrow, px, py);
    if (d < 1.3f) return hex(0x383838);
    return insidePolygon(arrow, px, py) ? kWhite : Rgb{0, 0, 0};
  });
  savePicture(root, "DATA/butts/cursor.png", encodePng(c, false));
}

// The level bar: light segments like a row of lamps; the panel colours it.
void writeLevelBar(const std::string& root) {
  Canvas c(16, 100);
  c.paint([](int, int y, float, float) {
    const float k = y % 4 == 3 ? 0.55f : 1.0f;
    return Rgb{k, k, k};
  });
  savePicture(root, "DATA/butts/ampli.png", encodePng(c, false));
}

}  // namespace

void writePanelPictures(const std::string& root) {
  writeCovers(root);
  writeCrest(root);
  writeCornerButtons(root);
  writePanel(root);
  writeTuneButtons(root);
  writeCursor(root);
  writeLevelBar(root);
}

}  // namespace demogen
