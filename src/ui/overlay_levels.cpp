// SPDX-License-Identifier: GPL-2.0-or-later
// The music level bars: 512 thin bars along the bottom edge, one per level
// value of the music playing now, yellow and half transparent at the base
// and fading out towards their tops. One batch of quads.
#include "glcompat/gl_entry.h"

#include <cstdint>

#include "ui/overlay_local.h"

namespace {

constexpr int kBars = 512;
// A value of 32765 (one channel at full level) reaches a quarter of the
// screen; the largest, 65530, half of it.
constexpr float kHeightPerLevel = 1.0f / 32765.0f * 0.25f;

}  // namespace

void drawLevelBars() {
  beginOverlayPicture(g_overlayPictures.levelBar, 1);
  glEnable(GL_COLOR_MATERIAL);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // Zeroed every frame: a stopped player leaves the values alone, and the
  // bars then lie flat instead of freezing at their last height.
  uint16_t levels[kBars] = {};
  musicReadLevels(levels, kBars);
  glBegin(GL_QUADS);
  for (int i = 0; i < kBars; ++i) {
    const float h = static_cast<float>(levels[i]) * kHeightPerLevel;
    const float x0 = static_cast<float>(i) / kBars;
    const float x1 = static_cast<float>(i + 1) / kBars;
    glColor4f(1.0f, h, h, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, 1.0f - h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, 1.0f - h);
    glColor4f(1.0f, 1.0f, 0.0f, 0.5f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, 1.0f);
  }
  glEnd();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_COLOR_MATERIAL);
}
