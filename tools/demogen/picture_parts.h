// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's picture writers, one per group of pictures, and what they
// share. writePictures (pictures.cpp) calls each group in turn.
#pragma once

#include <cstdint>
#include <string>

#include "demogen/picture_canvas.h"
#include "demogen/picture_encode.h"

namespace demogen {

// Every picture of the demo lives in the one folder "DATA" (with "DATA/butts")
// or in "flare"; the program finds "Data/..." and "data/..." names in it
// ignoring letter case.
void savePicture(const std::string& root, const std::string& name, const Bytes& bytes);

// The loader title, the font picture and the lens-flare pictures.
void writeStartupPictures(const std::string& root);
// The overlay panel: covers, logo, corner buttons, panel, tune buttons,
// cursor and level bar.
void writePanelPictures(const std::string& root);
// The scene textures apart from the sky: rock, metal, tiles, grid, leaf,
// screen, water, knot stripes, character skin, then the particle pictures.
void writeSceneTextures(const std::string& root);
// Glow, spark, the flame frames and their frame list.
void writeParticlePictures(const std::string& root);
// The six sky faces, the clouds and the two reflection maps, all drawn from
// one sky so that they agree.
void writeSkyPictures(const std::string& root);

// A title in the 5x7 font at `scale`, centred on (cx, cy): a vertical
// gradient from `top` to `bottom` with a soft glow of `glow` around it.
void drawGlowingTitle(Canvas& canvas, float cx, float cy, const std::string& text, float scale, Rgb top, Rgb bottom,
                      Rgb glow);
// A sky of stars on a dark gradient, the backdrop of the title pictures.
void paintNightBackdrop(Canvas& canvas, uint32_t seed);

}  // namespace demogen
