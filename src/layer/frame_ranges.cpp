// SPDX-License-Identifier: GPL-2.0-or-later
// Frame ranges: the stretches of layer time in which an instance is active.
// On their own so that the script readers' fuzz targets can use them
// without the rest of the layer.
#include "core/alloc_tracker.h"
#include "layer/layer.h"

int rangesActive(const FrameRange* ranges, float t) {
  if (ranges == nullptr) return 1;
  for (const FrameRange* r = ranges; r != nullptr; r = r->next)
    if (t >= r->begin && (r->end < 0.0f || t < r->end)) return 1;
  return 0;
}

void freeRanges(FrameRange* ranges) {
  while (ranges != nullptr) {
    FrameRange* next = ranges->next;
    TRACKED_FREE(ranges);
    ranges = next;
  }
}
