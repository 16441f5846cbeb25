// SPDX-License-Identifier: GPL-2.0-or-later
// Layout files: one shot of the show. A main layer drawn to the screen and
// up to 15 texture layers drawn first, each into the texture of a material
// of the main scene, optionally faded by an alpha line.
// Lifecycle: loaded once per distinct layout file while the show loads, kept
// by the timeline until shutdown, when its layers are unloaded.
#pragma once

#include "layer/layer.h"

constexpr int kMaxTextureLayers = 15;
constexpr int kTextureLayerSlots = 16;

// The alpha ramp of a texture layer, in layer frames; all 0 when disabled.
struct AlphaLine {
  float Alpha_line;  // 1 enabled, 0 not
  float Abeg_val;    // 0..1, before and at the start
  float Abeg_frame;
  float Aend_val;    // 0..1, at and after the end
  float Aend_frame;  // never below Abeg_frame
};

struct Layout {
  Layer mainLayer;
  AlphaLine alphaLines[kTextureLayerSlots];
  Layer textureLayers[kTextureLayerSlots];
  char targetMaterialNames[kTextureLayerSlots][256];
  int textureLayerCount;
};

// Reads the layout file and loads every layer script it names into
// `layout`, main layer first, then the texture layers in index order.
void loadLayout(const char* fileName, Layout* layout);
// Unloads every layer of the layout, the main layer first, then the texture
// layers in index order (the current layer is left empty).
void unloadLayout(Layout* layout);
// The alpha of texture layer `k` at layer time t (the texture layer's frame
// loop wraps t first).
float alphaLineValue(const AlphaLine& line, float t, float frameLoop);
