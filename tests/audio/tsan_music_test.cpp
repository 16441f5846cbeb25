// The music player on the real sound layer's null output, built with
// ThreadSanitizer (scripts/tsan-test.sh): the mixing thread renders blocks
// and runs the player's tap, which copies each block into the snapshot,
// while the main thread reads level values and meters from it, services the
// playlist (short tunes, so several finish on the mixer thread) and jumps
// between tunes. Any unsynchronised access between the two threads is a
// sanitizer report, and with halt_on_error the program stops there.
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

using Clock = std::chrono::steady_clock;

// Each tune lasts about half a second with its last note ringing out, so
// some finish between the jumps; they get louder along the list.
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

struct RunCounts {
  int reads = 0;
  int loudReads = 0;  // reads with any level above zero
  int advances = 0;   // tunes the playlist moved on from by itself
  int selects = 0;
};

// One run of the player: start, a busy main thread for `seconds`, stop.
void playFor(double seconds, RunCounts* counts) {
  musicStart();
  uint16_t levels[512];
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point nextSelect = Clock::now() + std::chrono::milliseconds(700);
  while (Clock::now() < end) {
    const int before = musicCurrentTune();
    musicService();
    if (musicCurrentTune() != before) ++counts->advances;
    if (Clock::now() >= nextSelect) {
      musicSelect((musicCurrentTune() + 5) % kTuneCount);
      ++counts->selects;
      nextSelect += std::chrono::milliseconds(700);
    }
    if (musicReadLevels(levels, 512) == 512) {
      ++counts->reads;
      for (uint16_t v : levels)
        if (v > 0) {
          ++counts->loudReads;
          break;
        }
    }
    volatile float meters = musicLevel() + musicLevelLeft() + musicLevelRight();
    (void)meters;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  musicStop();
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
  RunCounts counts;
  // Two runs: the mixing thread is started and joined twice, and the second
  // run's snapshot is a new allocation the new thread writes into.
  playFor(1.2, &counts);
  playFor(0.5, &counts);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);

  std::printf("music player under ThreadSanitizer: %d level reads (%d with sound), %d tunes finished, %d selected\n",
              counts.reads, counts.loudReads, counts.advances, counts.selects);
  if (counts.loudReads == 0 || counts.advances == 0) {
    std::printf("the tap or the playlist did not work\n");
    return 1;
  }
  return 0;
}
