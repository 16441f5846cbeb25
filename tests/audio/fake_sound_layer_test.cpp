// SPDX-License-Identifier: GPL-2.0-or-later
// The fake that players are tested with keeps the real layer's rules for
// taps (inactive when made, priority order, ties in creation order, the
// handed-on block) and records calls in the documented form.
#include "audio/fake_sound_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace audio;

// Drives the fake directly, with no player in between. In the first test each TraceTap appends its
// id to one shared Trace, which then shows the order the taps ran in. The second test plays
// through a short session and compares the whole log at once, so an extra, missing or reordered
// line fails it.
struct Trace {
  std::vector<int> ids;
};

struct TraceTap {
  Trace* trace;
  int id;
  static void* tap(void* block, int, void* context) {
    auto* self = static_cast<TraceTap*>(context);
    self->trace->ids.push_back(self->id);
    return block;
  }
};

TEST(FakeSoundLayer, RunsActiveTapsByPriorityLikeTheRealLayer) {
  FakeSoundLayer layer;
  Trace trace;
  // The layer keeps raw pointers to these as contexts, so they must outlive every mixBlock call.
  TraceTap a{&trace, 1}, b{&trace, 2}, c{&trace, 3}, d{&trace, 4};
  TapUnit* units[] = {layer.createTap(&TraceTap::tap, 700, &a), layer.createTap(&TraceTap::tap, 301, &b),
                      layer.createTap(&TraceTap::tap, 301, &c), layer.createTap(&TraceTap::tap, 100, &d)};
  // Four stereo frames are eight samples.
  int16_t block[8] = {};
  layer.mixBlock(block, 4);
  EXPECT_TRUE(trace.ids.empty()) << "units start inactive";
  for (TapUnit* unit : units) layer.setTapActive(unit, true);
  // Freed while still active, so being freed must be enough to drop it. What remains runs as 4
  // (priority 100), then 2 and 3 (both 301, in creation order).
  layer.freeTap(units[0]);
  layer.mixBlock(block, 4);
  EXPECT_EQ(trace.ids, (std::vector<int>{4, 2, 3}));
}

TEST(FakeSoundLayer, RecordsCallsAndAnswersAsTold) {
  FakeSoundLayer layer;
  layer.loadErrors["msx/TUNE01.XM"] = kSoundErrFileBad;
  layer.setOutput(kOutputDevice);
  layer.init(44100, 32, 0);
  SoundModule* song = layer.loadModule("msx/TUNE00.XM");
  layer.playModule(song);
  layer.setPanSeparation(song, 0.15f);
  layer.setMasterVolume(song, 255);
  EXPECT_FALSE(layer.isModuleFinished(song));
  layer.finish(song);
  EXPECT_TRUE(layer.isModuleFinished(song));
  EXPECT_EQ(layer.loadModule("msx/TUNE01.XM"), nullptr);
  EXPECT_EQ(layer.lastError(), kSoundErrFileBad);
  layer.freeModule(song);
  layer.close();
  // finish, isModuleFinished and lastError leave no line, and the failed load shows "null" where
  // an id would stand.
  const std::vector<std::string> expected = {"output 2",       "init 44100 32 0",      "load msx/TUNE00.XM -> 1",
                                             "play 1",         "pan 1 0.15",           "volume 1 255",
                                             "load msx/TUNE01.XM -> null", "free 1", "close"};
  EXPECT_EQ(layer.calls, expected);
}

}  // namespace
