// SPDX-License-Identifier: GPL-2.0-or-later
// The overlay's pictures: built as materials at start-up, freed at shutdown,
// and the tune button table, kept in 512ths of the screen and converted to
// screen space when the pictures are built.
#include "glcompat/gl_entry.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/material.h"
#include "ui/overlay_local.h"

OverlayPictures g_overlayPictures;
PictureBands g_logoBands;
OverlayButton g_overlayButtons[kTuneCount];

namespace {

// x, y, width, height of each tune button in 512ths of the screen, in
// playlist order. Kept apart from the live table so that a second load
// converts from the same numbers.
struct ButtonPlace {
  int x, y, width, height;
};
constexpr ButtonPlace kButtonPlaces[kTuneCount] = {
    {231, 69, 40, 27},   {20, 129, 151, 34}, {181, 129, 78, 34}, {269, 129, 87, 34},
    {365, 129, 118, 34}, {65, 163, 122, 31}, {196, 163, 82, 31}, {285, 163, 71, 31},
    {362, 163, 73, 31},  {78, 225, 163, 34}, {250, 225, 175, 34},
};
constexpr float kPlaceUnit = 1.0f / 512.0f;

void placeButton(int i) {
  const ButtonPlace& p = kButtonPlaces[i];
  OverlayButton& b = g_overlayButtons[i];
  b.x = static_cast<float>(p.x) * kPlaceUnit;
  b.y = static_cast<float>(p.y) * kPlaceUnit;
  b.width = static_cast<float>(p.width) * kPlaceUnit;
  b.height = static_cast<float>(p.height) * kPlaceUnit;
}

// A picture with none of the blend flags.
Material* plain(const char* path) { return overlayPicture(path, 0, 0, 0, 1.0f); }

void freePicture(Material** material) {
  if (*material == nullptr) return;
  (*material)->unload();
  trackedDelete(*material);
  *material = nullptr;
}

}  // namespace

Material* overlayPicture(const char* path, int logoBlend, int stencil, int colourBlend, float alpha) {
  Material* m = TRACKED_NEW(Material);
  if (m == nullptr) FATAL("Null pointer !");
  describePictureMaterial(m, path, 1, colourBlend ? TEX_CLRBLEND1 : stencil ? TEX_STENCIL : TEX_SOLID);
  m->Alpha = alpha;
  if (logoBlend) m->DestAlpha = GL_ONE_MINUS_SRC_COLOR;
  m->load();
  return m;
}

void overlayLoad() {
  OverlayPictures& p = g_overlayPictures;
  p.loader = plain("Data/loader.jpg");
  p.endCover1 = plain("Data/endcv1.jpg");
  p.endCover2 = plain("Data/endcv2.jpg");
  p.black = plain("Data/black2.png");
  p.logo = overlayPicture("Data/butts/crest2.jpg", 1, 0, 0, 1.0f);
  p.exitOver = plain("Data/ex_clicked.png");
  p.exitAway = plain("Data/ex_unclicked.png");
  p.panelOver = plain("Data/pan_clicked.png");
  p.panelAway = plain("Data/pan_unclicked.png");
  p.panel = overlayPicture("Data/panel0.png", 0, 0, 1, 1.0f);
  p.panelShade = plain("Data/panel1.png");
  for (int i = 0; i < kTuneCount; ++i) {
    placeButton(i);
    char path[64];
    std::snprintf(path, sizeof path, "data/butts/%i.png", i);
    g_overlayButtons[i].material = overlayPicture(path, 0, 0, 1, 1.0f);
  }
  p.cursor = overlayPicture("data/butts/cursor.png", 0, 1, 0, 1.0f);
  p.levelBar = plain("data/butts/ampli.png");
  g_logoBands = PictureBands{};
}

void overlayFree() {
  OverlayPictures& p = g_overlayPictures;
  for (Material** m : {&p.loader, &p.endCover1, &p.endCover2, &p.black, &p.logo, &p.exitOver, &p.exitAway,
                       &p.panelOver, &p.panelAway, &p.panel, &p.panelShade})
    freePicture(m);
  for (OverlayButton& b : g_overlayButtons) freePicture(&b.material);
  freePicture(&p.cursor);
  freePicture(&p.levelBar);
  g_logoBands = PictureBands{};
}

const OverlayButton* overlayButtons() { return g_overlayButtons; }

PictureBands& overlayLogoBands() { return g_logoBands; }
