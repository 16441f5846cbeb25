// SPDX-License-Identifier: GPL-2.0-or-later
// The music player on the real sound layer's null output, built with
// ThreadSanitizer (CTest label "tsan", scripts/tsan-test.sh): the mixing
// thread renders blocks and runs the player's tap, which copies each block
// into the snapshot, while the main thread reads level values and meters
// from it, services the playlist (short tunes, so several finish on the
// mixer thread) and jumps between tunes. Any unsynchronised access between
// the two threads is a sanitizer report, and with halt_on_error the program
// stops there.
//
// The null output mixes in real time, but nothing here is measured against
// the clock on the wall: each run goes on until it has seen what it needs
// (tunes finishing by themselves, jumps, level reads with sound in them),
// however long a busy machine takes to get there. A cap on the number of
// loop passes only keeps a broken player from hanging the test run.
//
// A plain program rather than a GoogleTest suite, so that the sanitized
// build needs nothing above the sound layer. Ends with status 0 when the
// run was clean and the tap was seen working (levels above zero, tunes
// advancing), 1 otherwise.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "audio/music_player.h"
#include "audio/xm_writer.h"

namespace {

// Each tune lasts about half a second with its last note ringing out; they
// get louder along the list.
void writePlaylist() {
  std::filesystem::create_directory("msx");
  for (int i = 0; i < kTuneCount; ++i) {
    XmTune tune;
    tune.amplitude = 40 + 8 * i;
    char name[32];
    std::snprintf(name, sizeof name, "msx/TUNE%02d.XM", i);
    std::ofstream(name, std::ios::binary) << writeXm(tune);
  }
}

// The music clock stands still, so the audible frame is always the first
// of the last mixed block and a read of 512 values always lands inside the
// copied block. On the real clock a main thread that wakes late reads
// frames past the block's end, and whether it heard anything would hang on
// how busy the machine is. Called from both threads; it holds no state.
double stillClock() { return 5000.0; }

// What one run has to see before it stops.
struct Goal {
  int advances;  // tunes that finished by themselves and were moved on from
  int selects;   // jumps from the main thread, each in the middle of a tune
};

struct RunCounts {
  int reads = 0;
  int loudReads = 0;  // reads with any level above zero
  int advances = 0;
  int selects = 0;
};

// Level reads with sound in them, after a tune starts, before the main
// thread jumps away from it: the jump lands while the mixer is playing it.
constexpr int kLoudReadsBeforeJump = 10;
// Each pass sleeps at least a millisecond, so this is minutes of wall time
// for runs that need about a second: only a hang guard.
constexpr long kMaxPasses = 200000;

// One run of the player: start, a busy main thread until `goal` is met,
// stop. False when the guard ran out first.
bool playUntil(const Goal& goal, RunCounts* total) {
  RunCounts counts;
  musicStart();
  uint16_t levels[512];
  // A jump is due once per tune that started on its own (and at the start),
  // so every tune jumped to plays through to its end: the jumps can never
  // keep the playlist from advancing.
  bool jumpDue = true;
  int loudSinceStart = 0;
  long passes = 0;
  while (counts.advances < goal.advances || counts.selects < goal.selects || counts.loudReads == 0) {
    if (++passes > kMaxPasses) break;
    const int before = musicCurrentTune();
    musicService();
    if (musicCurrentTune() != before) {
      ++counts.advances;
      jumpDue = true;
      loudSinceStart = 0;
    }
    if (musicReadLevels(levels, 512) == 512) {
      ++counts.reads;
      for (uint16_t v : levels)
        if (v > 0) {
          ++counts.loudReads;
          ++loudSinceStart;
          break;
        }
    }
    if (jumpDue && counts.selects < goal.selects && loudSinceStart >= kLoudReadsBeforeJump) {
      musicSelect((musicCurrentTune() + 5) % kTuneCount);
      ++counts.selects;
      jumpDue = false;
    }
    volatile float meters = musicLevel() + musicLevelLeft() + musicLevelRight();
    (void)meters;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  musicStop();
  total->reads += counts.reads;
  total->loudReads += counts.loudReads;
  total->advances += counts.advances;
  total->selects += counts.selects;
  if (passes > kMaxPasses) {
    std::printf("gave up after %ld passes: %d of %d tunes finished, %d of %d selected, %d reads with sound\n",
                kMaxPasses, counts.advances, goal.advances, counts.selects, goal.selects, counts.loudReads);
    return false;
  }
  return true;
}

}  // namespace

int main() {
  char folder[] = "/tmp/vexmont-tsan-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("scratch folder");
    return 1;
  }
  writePlaylist();
  setMusicSilent(true);
  setMusicClock(stillClock);
  RunCounts counts;
  // Two runs: the mixing thread is started and joined twice, and the second
  // run's snapshot is a new allocation the new thread writes into.
  const bool done = playUntil(Goal{3, 2}, &counts) && playUntil(Goal{1, 1}, &counts);
  setMusicClock(nullptr);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);

  std::printf("music player under ThreadSanitizer: %d level reads (%d with sound), %d tunes finished, %d selected\n",
              counts.reads, counts.loudReads, counts.advances, counts.selects);
  if (!done) {
    std::printf("the tap or the playlist did not work\n");
    return 1;
  }
  return 0;
}
