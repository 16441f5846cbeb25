// SPDX-License-Identifier: GPL-2.0-or-later
// Frame lists (.ANI): "MatFrames" and one picture name per frame. Promises:
// between 1 and 2048 names, each terminated.
#include "fuzz_support.h"
#include "gfx/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives([] {
    int count = 0;
    char** names = readMatFrames(fuzz::Input::kFileName, &count);
    if (names == nullptr) return;
    fuzz::require(count >= 1 && count <= 2048);
    for (int i = 0; i < count; ++i) fuzz::requireTerminated(names[i], 1 << 20);
    freeMatFrames(names, count);
  });
  return 0;
}
