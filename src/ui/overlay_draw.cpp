// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing the overlay: the screen-space set-up, the one quad every picture
// is drawn with, and the frame's content by time window: loader and logo,
// nothing, then the interactive layer with the closing sequence on top.
#include "glcompat/gl_entry.h"

#include <vector>

#include "core/fatal_error.h"
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "gfx/screen_space.h"
#include "ui/overlay_local.h"

namespace {

constexpr float kLogoFrom = 450.0f;   // loader starts cross-fading into the logo
constexpr float kLogoFull = 600.0f;   // logo alone, starts fading out
constexpr float kLogoGone = 750.0f;
constexpr float kFadeFrames = 150.0f;
constexpr float kButtonPictureAlpha = 0.75f;

// Where a full-screen picture goes: the whole viewport, or the box that
// keeps a picture made for the 4:3 frame in its shape (gfx/screen_space.h),
// in viewport pixels and in screen space.
struct PicturePlace {
  ViewportBox box;
  float x0, y0, x1, y1;
};

PicturePlace picturePlace(bool keepShape) {
  const int w = g_driver->width, h = g_driver->height;
  const ViewportBox box = keepShape ? pictureBox(w, h) : ViewportBox{0, 0, w, h};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  return PicturePlace{box, static_cast<float>(box.x) / fw, static_cast<float>(h - box.y - box.height) / fh,
                      static_cast<float>(box.x + box.width) / fw, static_cast<float>(h - box.y) / fh};
}

// Black over what a kept-shape picture leaves uncovered, at the picture's
// strength: the bars belong to the picture. They are drawn untextured and
// unlit, so the caller sets the picture's state again when this returns
// true.
bool drawBars(const PicturePlace& p, float alpha) {
  if (alpha <= 0.0f || (p.x0 <= 0.0f && p.y0 <= 0.0f)) return false;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glColor4f(0.0f, 0.0f, 0.0f, alpha > 1.0f ? 1.0f : alpha);
  const float bars[4][4] = {{0.0f, 0.0f, p.x0, 1.0f}, {p.x1, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, p.y0},
                            {0.0f, p.y1, 1.0f, 1.0f}};
  glBegin(GL_QUADS);
  for (const float* b : bars) {
    glVertex2f(b[0], b[1]);
    glVertex2f(b[2], b[1]);
    glVertex2f(b[2], b[3]);
    glVertex2f(b[0], b[3]);
  }
  glEnd();
  return true;
}

// The bands of the viewport where the logo, bound now and drawn over
// `box`, has colour; null when its blend or filtering would not leave black
// alone.
const PictureBands* logoBands(const Material* logo, const ViewportBox& box) {
  const bool keepsFrameUnderBlack = logo->DestAlpha == GL_ONE_MINUS_SRC_COLOR || logo->DestAlpha == GL_ONE;
  if (!keepsFrameUnderBlack || logo->MipMap != 0 || logo->Textured != 1 || logo->textureWidth <= 0 ||
      logo->textureHeight <= 0)
    return nullptr;
  PictureBands& b = g_logoBands;
  if (b.width != g_driver->width || b.height != g_driver->height) {
    std::vector<unsigned char> rgba(4 * static_cast<size_t>(logo->textureWidth) * logo->textureHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    b.width = g_driver->width;
    b.height = g_driver->height;
    b.count = pictureColourBands(rgba.data(), logo->textureWidth, logo->textureHeight, box.width, box.height,
                                 b.boxes, PictureBands::kMaxBoxes);
    for (int k = 0; k < b.count; ++k) {
      b.boxes[k].x += box.x;
      b.boxes[k].y += box.y;
    }
  }
  return &b;
}

// One picture of a full-screen fade: its strength, whether it fades by
// brightness (an additive-looking picture) rather than by its alpha, and
// whether, made for the 4:3 frame, it keeps its shape in a frame of
// another (black bars beside it, or nothing for the brightening logo).
struct FullScreenPicture {
  Material* picture;
  float alpha;
  int fade;
  bool keepShape = false;
};

// An opaque picture at full strength covers the frame without blending
// (its blend would give every pixel unchanged; see Material::drawsFullAlpha).
bool coversWhatLiesUnder(const Material* picture, float alpha) {
  return picture != nullptr && alpha >= 1.0f && picture->drawsFullAlpha();
}

// The logo brightens what lies under it: where every texel it samples is
// black, its blend (modulated picture, frame kept by one minus the source
// colour) leaves the frame's colour as it is, so it is drawn only in the
// bands where it has colour. The frame's alpha there keeps its value
// instead of the picture's; nothing reads the frame's alpha after the
// overlay (shots and exports keep colour only).
void fullScreen(const FullScreenPicture& layer) {
  Material* picture = layer.picture;
  const float alpha = layer.alpha;
  const PicturePlace place = picturePlace(layer.keepShape);
  beginOverlayPicture(picture, 1);
  if (layer.fade == 0 && drawBars(place, alpha)) beginOverlayPicture(picture, 1);
  const bool covers = coversWhatLiesUnder(picture, alpha);
  if (covers) glDisable(GL_BLEND);
  const PictureBands* bands = layer.fade == 1 && !covers ? logoBands(picture, place.box) : nullptr;
  if (bands == nullptr) {
    drawOverlayQuad(place.x0, place.y0, place.x1, place.y1, alpha, layer.fade, 1.0f, 1.0f, 1.0f);
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (int k = 0; k < bands->count; ++k) {
      const ViewportBox& box = bands->boxes[k];
      glScissor(box.x, box.y, box.width, box.height);
      drawOverlayQuad(place.x0, place.y0, place.x1, place.y1, alpha, layer.fade, 1.0f, 1.0f, 1.0f);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  if (covers) glEnable(GL_BLEND);
}

// The full-screen pictures of frame t before the interactive layer, bottom
// first: the loader fading by its alpha, the logo as a brightness fade (its
// blend adds to what lies under it), both in their 4:3 shape. Returns how
// many.
int loaderAndLogo(float t, FullScreenPicture* out) {
  const OverlayPictures& p = g_overlayPictures;
  if (t < kLogoFull) {
    out[0] = {p.loader, 1.0f - (t - kLogoFrom) / kFadeFrames, 0, true};
    out[1] = {p.logo, (t - kLogoFrom) / kFadeFrames, 1, true};
    return 2;
  }
  if (t < kLogoGone) {
    out[0] = {p.logo, 1.0f - (t - kLogoFull) / kFadeFrames, 1, true};
    return 1;
  }
  return 0;
}

// The closing sequence's pictures e frames after it began: the two end
// pictures come in one after the other, then black. Once one of them is at
// full strength it stays so to the end.
int closingPictures(float e, FullScreenPicture* out) {
  const OverlayPictures& p = g_overlayPictures;
  if (e < 80.0f) {
    out[0] = {p.endCover1, e / 80.0f, 0};
    return 1;
  }
  out[0] = {p.endCover1, 1.0f, 0};
  if (e <= 200.0f) return 1;
  out[1] = {p.endCover2, e < 280.0f ? (e - 200.0f) / 80.0f : 1.0f, 0};
  if (e <= 320.0f) return 2;
  out[2] = {p.black, e < kClosingFrames ? (e - 320.0f) / 50.0f : 1.0f, 0};
  return 3;
}

// Whether one of the pictures hides everything under it: opaque at full
// strength over the whole viewport, or over its 4:3 box with the black
// bars (as opaque) around it.
bool anyCovers(const FullScreenPicture* layers, int count) {
  for (int i = 0; i < count; ++i) {
    const PicturePlace a = picturePlace(layers[i].keepShape);
    const bool wholeViewport = a.x0 <= 0.0f && a.y0 <= 0.0f && a.x1 >= 1.0f && a.y1 >= 1.0f;
    const bool barred = layers[i].fade == 0;
    if ((wholeViewport || barred) && coversWhatLiesUnder(layers[i].picture, layers[i].alpha)) return true;
  }
  return false;
}

void drawLoaderAndLogo(float t) {
  FullScreenPicture layers[2];
  const int count = loaderAndLogo(t, layers);
  for (int i = 0; i < count; ++i) fullScreen(layers[i]);
}

// A corner button: the mouse-over picture while the cursor is on it.
void drawCornerButton(const ScreenArea& area, Material* over, Material* away) {
  const bool hovered = area.contains(g_overlay.mouseU, g_overlay.mouseV);
  beginOverlayPicture(hovered ? over : away, 1);
  drawOverlayQuad(area.x0, area.y0, area.x1, area.y1, kButtonPictureAlpha, 0, 1.0f, 1.0f, 1.0f);
}

void drawCursor() {
  if (g_run.hidePointer) return;
  const OverlayState& s = g_overlay;
  beginOverlayPicture(g_overlayPictures.cursor, 1);
  drawOverlayQuad(s.mouseU, s.mouseV, s.mouseU + kCursorWidth, s.mouseV + kCursorHeight, 1.0f, 0, 1.0f, 1.0f,
                  1.0f);
}

void drawInteractive(float t) {
  if (g_overlay.endingStarted == 0) overlayHandleInput(t);
  drawOverlayPanel(t);
  drawCornerButton(kExitArea, g_overlayPictures.exitOver, g_overlayPictures.exitAway);
  drawCornerButton(kPanelButtonArea, g_overlayPictures.panelOver, g_overlayPictures.panelAway);
  drawLevelBars();
  drawCursor();
  if (g_overlay.endingStarted == 1) drawClosingSequence(t);
}

}  // namespace

void beginOverlayPicture(Material* material, int setup) {
  if (material == nullptr) FATAL("Null pointer !");
  if (setup) {
    g_driver->setDefaultState();
    loadScreenSpaceMatrices();
  }
  material->apply(0.0f);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

void drawOverlayQuad(float x0, float y0, float x1, float y1, float alpha, int fade, float r, float g, float b) {
  if (alpha <= 0.0f) return;
  if (alpha > 1.0f) alpha = 1.0f;
  const bool tinted = alpha < 1.0f;
  if (tinted) {
    glEnable(GL_COLOR_MATERIAL);
    if (fade)
      glColor4f(alpha, alpha, alpha, 1.0f);
    else
      glColor4f(r, g, b, alpha);
  }
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(x0, y0);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(x1, y0);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(x1, y1);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(x0, y1);
  glEnd();
  if (tinted) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);
  }
}

// The frame that reaches the closing sequence's end sets playbackFinished
// and the main loop stops after it.
void drawClosingSequence(float t) {
  const float e = t - g_overlay.endStartTime;
  FullScreenPicture layers[3];
  const int count = closingPictures(e, layers);
  for (int i = 0; i < count; ++i) fullScreen(layers[i]);
  if (e >= kClosingFrames) playbackFinished = 1;
}

OverlayCover overlayCover(float time) {
  FullScreenPicture layers[3];
  if (time < kLogoGone) return anyCovers(layers, loaderAndLogo(time, layers)) ? OverlayCover::kUntilLater
                                                                             : OverlayCover::kNone;
  if (time < kInteractiveFrom || g_overlay.endingStarted == 0) return OverlayCover::kNone;
  const int count = closingPictures(time - g_overlay.endStartTime, layers);
  return anyCovers(layers, count) ? OverlayCover::kToTheEnd : OverlayCover::kNone;
}

void overlayDraw(float time) {
  if (time < kLogoGone)
    drawLoaderAndLogo(time);
  else if (time >= kInteractiveFrom)
    drawInteractive(time);
  // A press counts in the frame after it and no later: one made before
  // the interactive layer or during the closing sequence is dropped here.
  g_input.pressedClick = 0;
  g_input.pressedKey = 0;
}
