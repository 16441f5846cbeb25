// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export_run.h"

#include <csignal>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/export_jobs.h"
#include "app/export_progress.h"
#include "app/memory_log.h"
#include "audio/music_player.h"
#include "core/log.h"
#include "core/settings.h"
#include "export/export_sink.h"
#include "gfx/offscreen_target.h"
#include "platform/platform.h"
#include "show/demo.h"
#include "show/frame_clock.h"

namespace {

// Plays the show as fast as it can be drawn and feeds pictures and music to an export sink.
// exportShow draws into the target that startExportPicture made earlier, reads each picture back
// and adds it to the sink, while the music player delivers its samples to the same sink through
// passSound. SIGINT and SIGTERM only set this flag, which the loop tests between frames. Once the
// sink is open, every failure leaves through failExport, which detaches the music and closes the
// sink.
volatile std::sig_atomic_t g_interrupted = 0;

// Does nothing but set the flag, because few library calls are allowed inside a signal handler;
// the cleanup happens in the normal flow of exportShow.
void noteInterrupt(int) { g_interrupted = 1; }

// Ctrl-C or a kill ends the export cleanly: the loop stops and the
// temporary output is removed, instead of the process dying with it.
struct InterruptGuard {
  struct sigaction previousInt {}, previousTerm {};
  InterruptGuard() {
    // Cleared before the handlers are installed: a flag left from an earlier export would stop
    // this one at once, and clearing it later could lose a new signal.
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
  }
  // Puts the former handlers back on every return from exportShow, including the failures.
  ~InterruptGuard() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
  }
};

void passSound(const int16_t* samples, int frames, void* sink) {
  static_cast<ExportSink*>(sink)->addSound(samples, frames);
}

// How many video frames the export makes: as asked (--frames, --duration),
// or up to where one pass of the show ends.
long framesToExport(const ExportOptions& options) {
  if (g_run.maxFrames >= 0) return g_run.maxFrames;
  const double showFrames = demoEndFrame() - g_run.startFrame;
  if (showFrames <= 0.0) return 0;
  // Rounds up so that a partial last step still gets a frame: 10 show frames at a step of 4 give
  // 2.5, so 3. The tiny subtraction stops a rounding error just above a whole number from adding
  // one more.
  return static_cast<long>(std::ceil(showFrames / g_run.fixedStepFrames - 1e-9));
}

struct Costs {
  double rendering = 0.0, reading = 0.0;
};

void reportSpeed(const ExportOptions& options, long frames, double wallMs, const Costs& mine, const ExportCosts& sink) {
  const double video = static_cast<double>(frames) / options.framesPerSecond;
  const double work = mine.rendering + mine.reading + sink.converting + sink.encoding + sink.writing;
  // Shares are of the measured work, not of the wall time, so they add up to about 100% even
  // though the loop also spends time elsewhere.
  auto share = [work](double ms) { return work > 0.0 ? 100.0 * ms / work : 0.0; };
  char line[512];
  std::snprintf(line, sizeof line,
                "exported %ld frames (%.1f s of video) in %.1f s: %.1f frames a second, %.2fx real time; "
                "of the work: rendering %.0f%%, reading back %.0f%%, converting %.0f%%, encoding %.0f%%, "
                "writing frames %.0f%%",
                frames, video, wallMs / 1000.0, wallMs > 0.0 ? 1000.0 * frames / wallMs : 0.0,
                wallMs > 0.0 ? 1000.0 * video / wallMs : 0.0, share(mine.rendering), share(mine.reading),
                share(sink.converting), share(sink.encoding), share(sink.writing));
  std::fprintf(stderr, "%s\n", line);
  writeLog("\n PROGRAM: -- %s ", line);
}

// The message may be the sink's own error text, so it is printed and logged before the sink is
// closed. The music is detached first, so the player keeps no pointer to a closed sink. The sink
// is null when opening it failed.
int failExport(ExportSink* sink, const char* why) {
  std::fprintf(stderr, "vexmont: %s\n", why);
  writeLog("\n PROGRAM: -- export failed: %s ", why);
  setMusicSink(nullptr, nullptr);
  closeExportSink(sink);
  return 1;
}

// A digest of the show as a part sees it: its timeline and where and how
// fast the export runs through it. Parts of one export agree on it.
unsigned long long showDigest() {
  unsigned long long hash = 1469598103934665603ull;
  auto mix = [&hash](const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
  };
  if (FILE* timeline = std::fopen("timeline.mx", "rb")) {
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, timeline)) > 0;) mix(block, n);
    std::fclose(timeline);
  }
  mix(&g_run.startFrame, sizeof g_run.startFrame);
  mix(&g_run.fixedStepFrames, sizeof g_run.fixedStepFrames);
  return hash;
}

void reachPixels(FrameReach reach, void* target) {
  setOffscreenDrawing(static_cast<OffscreenTarget*>(target), reach == FrameReach::kNothing     ? OffscreenDrawing::kNothing
                                                             : reach == FrameReach::kDepthOnly ? OffscreenDrawing::kDepthOnly
                                                                                               : OffscreenDrawing::kAll);
}

// A part that starts later first plays the show up to its first picture
// exactly as a run from the start does (the music mixed and dropped,
// every frame's state moved on), rasterising only what a later frame
// depends on; false when interrupted.
bool bringShowTo(long first, OffscreenTarget* target) {
  std::fprintf(stderr, "bringing the show to picture %ld\n", first);
  const double startMs = platform::clockMs();
  for (long k = 0; k < first && playbackFinished == 0 && g_interrupted == 0; ++k) demoFrameAhead(reachPixels, target);
  const double seconds = (platform::clockMs() - startMs) / 1000.0;
  std::fprintf(stderr, "brought the show to picture %ld in %.1f s (%.1f ms a picture)\n", first, seconds,
               first > 0 ? 1000.0 * seconds / static_cast<double>(first) : 0.0);
  writeLog("\n PROGRAM: -- brought the show to picture %li in %.1f s ", first, seconds);
  return g_interrupted == 0;
}

ExportFormat formatOf(const ExportOptions& options) {
  ExportFormat format;
  format.width = options.width;
  format.height = options.height;
  format.framesPerSecond = options.framesPerSecond;
  format.quality = options.quality;
  format.soundRate = kClockedMusicRate;
  return format;
}

}  // namespace

OffscreenTarget* startExportPicture(const ExportOptions& options) {
  // The encoder is asked first (after the GL's own limit, which costs
  // nothing to read): a size it refuses is refused before the show is
  // loaded and a picture of that size made.
  const int limit = largestOffscreenSize();
  char refused[512] = {};
  if (options.width <= limit && options.height <= limit &&
      !exportFormatAccepted(options.target.c_str(), formatOf(options), refused, sizeof refused)) {
    std::fprintf(stderr, "vexmont: %s\n", refused);
    return nullptr;
  }
  const char* why = "";
  OffscreenTarget* target = createOffscreenTarget(options.width, options.height, &why);
  if (target == nullptr) {
    const int largest = largestOffscreenSize();
    std::fprintf(stderr, "vexmont: cannot export at %dx%d: %s (largest: %dx%d)\n", options.width, options.height, why,
                 largest, largest);
  }
  return target;
}

int exportShow(const ExportOptions& options, OffscreenTarget* target) {
  ExportFormat format = formatOf(options);
  if (g_run.startFrame >= demoEndFrame()) {
    char why[256];
    std::snprintf(why, sizeof why, "nothing to export: the show ends at frame %.10g, before the start frame %.10g",
                  static_cast<double>(demoEndFrame()), static_cast<double>(g_run.startFrame));
    failExport(nullptr, why);
    return 2;
  }
  const long total = framesToExport(options);
  if (total <= 0) return failExport(nullptr, "nothing to export: the show ends before the start frame");
  if (options.jobs != 1) {
    const int processes = exportProcesses(options.jobs, total, options.framesPerSecond);
    if (processes > 1) {
      InterruptGuard guard;
      return runExportJobs(options, total, processes, &g_interrupted);
    }
  }
  // A part: its range of the export's pictures, and the label the join
  // checks it by.
  long first = 0, end = total;
  char label[256] = {};
  if (options.parts > 0) {
    if (!partRange(total, options.framesPerSecond, options.part, options.parts, &first, &end)) {
      const long segment = segmentPictures(options.framesPerSecond);
      char why[256];
      std::snprintf(why, sizeof why, "--part %d/%d: the export's %ld pictures make %ld pieces of %ld; give at most %ld parts",
                    options.part, options.parts, total, (total + segment - 1) / segment, segment,
                    (total + segment - 1) / segment);
      failExport(nullptr, why);
      return 2;
    }
    PartLabel part;
    part.part = options.part;
    part.parts = options.parts;
    part.first = first;
    part.end = end;
    part.total = total;
    part.show = showDigest();
    part.width = options.width;
    part.height = options.height;
    part.framesPerSecond = options.framesPerSecond;
    part.quality = options.quality;
    formatPartLabel(part, label, sizeof label);
    format.partLabel = label;
    format.firstPicture = first;
  }
  const long count = end - first;
  format.frames = count;
  char why[1024] = {};
  ExportSink* sink = openExportSink(options.target.c_str(), format, why, sizeof why);
  if (sink == nullptr) return failExport(nullptr, why);
  InterruptGuard guard;
  const double startMs = platform::clockMs();
  if (first > 0 && !bringShowTo(first, target)) return failExport(sink, "export interrupted; nothing was kept");
  setMusicSink(passSound, sink);
  ExportProgress progress;
  startExportProgress(&progress, stderr, count, options.framesPerSecond);
  Costs costs;
  long done = 0;
  while (done < count && playbackFinished == 0 && g_interrupted == 0) {
    const double before = platform::clockMs();
    demoFrame();
    if (playbackFinished != 0) break;
    // No glFinish here: the GL may still be drawing this frame while the
    // previous one is collected, so "reading back" in the speed report
    // includes waiting for the GL (finishing first made exports a seventh
    // slower).
    const double drawn = platform::clockMs();
    const unsigned char* pixels = readOffscreenFrame(target);
    costs.rendering += drawn - before;
    costs.reading += platform::clockMs() - drawn;
    if (pixels != nullptr && !sink->addPicture(pixels)) return failExport(sink, sink->error());
    if (sink->error()[0] != '\0') return failExport(sink, sink->error());
    ++done;
    logMemoryEvery(done);
    updateExportProgress(&progress, done);
  }
  if (g_interrupted != 0) return failExport(sink, "export interrupted; nothing was kept");
  if (options.parts > 0 && done != count) return failExport(sink, "the show ended before the part's last picture");
  const unsigned char* last = collectLastOffscreenFrame(target);
  if (last != nullptr && !sink->addPicture(last)) return failExport(sink, sink->error());
  setMusicSink(nullptr, nullptr);
  if (!sink->finish()) return failExport(sink, sink->error());
  finishExportProgress(&progress, done);
  reportSpeed(options, done, platform::clockMs() - startMs, costs, sink->costs());
  closeExportSink(sink);
  return 0;
}

int joinParts(const JoinOptions& options) {
  std::vector<const char*> names;
  for (const std::string& name : options.parts) names.push_back(name.c_str());
  char why[1024] = {};
  const int status = joinExportParts(options.target.c_str(), names.data(), static_cast<int>(names.size()), why, sizeof why);
  if (status != 0) {
    std::fprintf(stderr, "vexmont: %s\n", why);
    return status;
  }
  std::fprintf(stderr, "joined %zu parts into %s\n", names.size(), options.target.c_str());
  return 0;
}
