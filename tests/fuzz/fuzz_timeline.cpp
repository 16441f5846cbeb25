// SPDX-License-Identifier: GPL-2.0-or-later
// timeline.mx: any bytes as a timeline, then segment lookups over the frames
// it covers. Promises: every layout is announced once, in order, with a
// terminated name; segments run forwards; a lookup gives a layout of the
// timeline.
#include "fuzz_support.h"
#include "show/timeline_file.h"

namespace {

struct Announced {
  int count = 0;
};

void announce(int index, const char* name, void* user) {
  auto* announced = static_cast<Announced*>(user);
  fuzz::require(index == announced->count++);
  fuzz::requireTerminated(name, 256);
}

void lookUp(const Timeline& timeline, float frame) {
  int layout = -1, offset = 0;
  findSegment(timeline, &frame, &layout, &offset);
  fuzz::require(layout >= 0 && layout < timeline.layoutCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  Timeline timeline;
  input.survives([&] {
    Announced announced;
    readTimeline(fuzz::Input::kFileName, &timeline, announce, &announced);
    fuzz::require(timeline.layoutCount == announced.count);
    int lastEnd = 0;
    for (int i = 0; i < timeline.layoutCount; ++i) {
      fuzz::requireTerminated(timeline.layouts[i].name, sizeof timeline.layouts[i].name);
      for (const FrameSegment* s = timeline.layouts[i].segments; s != nullptr; s = s->next) {
        fuzz::require(s->begin <= s->end);
        if (s->end > lastEnd) lastEnd = s->end;
      }
    }
    // The last covered frame, past the end (the loop back) and the start.
    if (timeline.layoutCount > 0) {
      lookUp(timeline, static_cast<float>(lastEnd));
      lookUp(timeline, static_cast<float>(lastEnd) + 1.0f);
      lookUp(timeline, 0.0f);
    }
    freeTimeline(&timeline);
  });
  return 0;
}
