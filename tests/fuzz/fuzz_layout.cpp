// SPDX-License-Identifier: GPL-2.0-or-later
// Layout files: the main layer, the texture layers and their alpha lines.
// Every layer script the layout names is accepted as it is (the scene-script
// target covers those). Promises: at most 15 texture layers, target material
// names terminated, alpha lines inside their limits.
#include <initializer_list>
#include "fuzz_support.h"
#include "show/layout.h"
#include "show/scene_script.h"

namespace {

int g_layersLoaded = 0;

void requireAlphaLine(const AlphaLine& line) {
  fuzz::require(line.Alpha_line == 0.0f || line.Alpha_line == 1.0f);
  if (line.Alpha_line == 0.0f) return;
  fuzz::require(line.Abeg_val >= 0.0f && line.Abeg_val <= 1.0f && line.Aend_val >= 0.0f && line.Aend_val <= 1.0f);
  fuzz::require(!(line.Abeg_frame > line.Aend_frame));
  for (float t : {line.Abeg_frame - 1.0f, line.Abeg_frame, line.Aend_frame, line.Aend_frame + 1.0f}) {
    const float alpha = alphaLineValue(line, t, 1e30f);
    fuzz::require(!(alpha < 0.0f) && !(alpha > 1.0f));
  }
}

}  // namespace

void resetEngineSeen() {}

void loadLayer(const char* scriptPath) {
  fuzz::require(scriptPath != nullptr);
  fuzz::requireTerminated(scriptPath, 1 << 20);
  ++g_layersLoaded;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives([] {
    static Layout layout;
    g_layersLoaded = 0;
    loadLayout(fuzz::Input::kFileName, &layout);
    fuzz::require(layout.textureLayerCount >= 0 && layout.textureLayerCount <= kMaxTextureLayers);
    fuzz::require(g_layersLoaded == 1 + layout.textureLayerCount);
    for (int k = 0; k < layout.textureLayerCount; ++k) {
      fuzz::requireTerminated(layout.targetMaterialNames[k], sizeof layout.targetMaterialNames[k]);
      requireAlphaLine(layout.alphaLines[k]);
    }
    unloadLayout(&layout);
  });
  return 0;
}
