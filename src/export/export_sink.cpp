// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/export_sink.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/alloc_tracker.h"
#include "export/export_local.h"

// Picks the kind of output from the target's name alone, then opens the sink that fits or refuses
// with a reason in `why`. The file system is asked only whether something of the wrong sort
// already stands under that name. Peak rate, group length and segment length are worked out from
// picture size and frame rate, and no state is kept between calls.
ExportKind exportKindOf(const char* target) {
  const size_t length = target != nullptr ? std::strlen(target) : 0;
  if (length == 0) return ExportKind::kNone;
  // A bare "/" leaves no name to give the folder, so it is refused.
  if (target[length - 1] == '/') return length > 1 ? ExportKind::kFrameFolder : ExportKind::kNone;
  const char* dot = std::strrchr(target, '.');
  const char* slash = std::strrchr(target, '/');
  // A dot in a folder's name ("a.b/show") is no extension, and neither is one that starts the
  // file's name ("out/.mp4"). Testing `dot == target` first keeps `dot[-1]` from reading before
  // the string.
  if (dot == nullptr || (slash != nullptr && dot < slash) || dot == target || dot[-1] == '/') return ExportKind::kNone;
  if (strcasecmp(dot, ".mp4") == 0) return ExportKind::kMp4;
  if (strcasecmp(dot, ".mkv") == 0) return ExportKind::kMatroska;
  return ExportKind::kNone;
}

PeakRate peakRateFor(int width, int height, int framesPerSecond) {
  // Up to each size's area: kbit/s at up to 30 and above 30 frames a second.
  static const struct {
    long area;
    int normal, fast;
  } kRows[] = {
      {640L * 360, 1000, 1500},   {854L * 480, 2500, 4000},    {1280L * 720, 5000, 7500},
      {1920L * 1080, 8000, 12000}, {2560L * 1440, 16000, 24000}, {3840L * 2160, 45000, 68000},
  };
  const long area = static_cast<long>(width) * height;
  const bool fast = framesPerSecond > 30;
  int rate = fast ? 68000 : 45000;  // larger than 4K: 4K's rate
  // Rows must stay in rising order of area, since the first that holds the picture wins. 1920x1080
  // at 60 fills the fourth row exactly: 12000 kbit/s and a buffer of 24000.
  for (const auto& row : kRows)
    if (area <= row.area) {
      rate = fast ? row.fast : row.normal;
      break;
    }
  return PeakRate{rate, 2 * rate};
}

int groupOfPictures(int framesPerSecond) { return framesPerSecond / 2 > 1 ? framesPerSecond / 2 : 1; }

// Built from the group length so that a segment never cuts a group: 60 a second gives 4 * 30 =
// 120, 25 gives 4 * 12 = 48.
int segmentPictures(int framesPerSecond) { return 4 * groupOfPictures(framesPerSecond); }

void sayWhy(char* why, int whySize, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(why, static_cast<size_t>(whySize), format, args);
  va_end(args);
}

ExportSink* openExportSink(const char* target, const ExportFormat& format, char* why, int whySize) {
  const ExportKind kind = exportKindOf(target);
  // Said before the first frame is drawn, and about the name given: a file
  // where a folder is asked for, or the other way round.
  // (Without its closing /, which a file's name would fail on.)
  const std::string name(target, kind == ExportKind::kFrameFolder ? std::strlen(target) - 1 : std::strlen(target));
  struct stat existing {};
  const bool exists = stat(name.c_str(), &existing) == 0;
  switch (kind) {
    case ExportKind::kFrameFolder:
      if (exists && !S_ISDIR(existing.st_mode)) {
        sayWhy(why, whySize, "cannot write %s: it is a file, not a folder", target);
        return nullptr;
      }
      return openFrameFolder(target, format, why, whySize);
    case ExportKind::kMp4:
    case ExportKind::kMatroska:
      if (exists && S_ISDIR(existing.st_mode)) {
        sayWhy(why, whySize, "cannot write %s: it is a folder (a folder of frames is named with a / at the end)",
               target);
        return nullptr;
      }
      return openVideoFile(target, kind, format, why, whySize);
    case ExportKind::kNone:
      break;
  }
  sayWhy(why, whySize, "%s: the name must end in .mp4, .mkv or /", target);
  return nullptr;
}

bool exportFormatAccepted(const char* target, const ExportFormat& format, char* why, int whySize) {
  const ExportKind kind = exportKindOf(target);
  // Other names pass here, as only video has an encoder to ask; openExportSink refuses those of no
  // known kind.
  if (kind != ExportKind::kMp4 && kind != ExportKind::kMatroska) return true;
  return videoFormatAccepted(format, why, whySize);
}

void closeExportSink(ExportSink* sink) { trackedDelete(sink); }
