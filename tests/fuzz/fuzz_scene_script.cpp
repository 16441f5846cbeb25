// SPDX-License-Identifier: GPL-2.0-or-later
// Scene scripts through the reader and its class table; the layer's
// operations check their arguments instead of building anything (see
// layer_recorder.cpp).
#include "fuzz_support.h"
#include "show/scene_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives([] {
    resetEngineSeen();
    loadLayer(fuzz::Input::kFileName);
  });
  return 0;
}
