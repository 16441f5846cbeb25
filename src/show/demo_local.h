// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the timeline: the texture pass and the loader picture.
#pragma once

#include "show/layout.h"

// Renders texture layer k of `layout` into its target material's texture
// (the current layer is the layout's texture layer k afterwards). A frame
// no one sees advances the layer and leaves the texture as it was.
void renderTextureLayer(const Layout& layout, int k, float deltaFrames, float t,
                        FrameSight sight = FrameSight::kSeen);

// The loader picture, drawn over the whole screen into both buffers.
class Material;
Material* showLoaderPicture();
