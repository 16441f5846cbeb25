// SPDX-License-Identifier: GPL-2.0-or-later
// Where an exported show goes: a video file (H.264 and AAC in MP4 or
// Matroska) or a folder of numbered PNG frames with one WAV file.
//
// The caller hands over every frame's picture and the sound of its span in
// order; the sink writes under a temporary name and moves the result to
// its final name only when finish() succeeds, so a failed or interrupted
// export never leaves a half-written file under the name asked for.
// Main thread only (a video file encodes on its own worker thread).
#pragma once

#include <cstdint>

struct ExportFormat {
  int width = 0, height = 0;
  int framesPerSecond = 60;
  int quality = 20;       // the video encoder's constant rate factor: lower is better and larger
  int soundRate = 48000;  // stereo, 16-bit samples
  long frames = 0;        // how many pictures will come (0: not known)
  // A part of a longer export (a video file only): the export's index of
  // its first picture, and the line the join checks the parts by (null:
  // a whole export). A part keeps its sound as plain samples, to be
  // encoded once when the parts are joined.
  long firstPicture = 0;
  const char* partLabel = nullptr;
};

// The video's peak rate: the encoder keeps the quality asked for but never
// goes over `maxKbits` kbit/s, measured over a buffer of `bufferKbits`
// kbit. By the picture's area and frame rate, as video sites recommend for
// uploads.
struct PeakRate {
  int maxKbits = 0, bufferKbits = 0;
};
PeakRate peakRateFor(int width, int height, int framesPerSecond);
// Pictures per closed group (a key frame at each group's start): half the
// frame rate.
int groupOfPictures(int framesPerSecond);
// Pictures per encoder segment: whole groups, about two seconds.
int segmentPictures(int framesPerSecond);

// What the sink's own work cost, in milliseconds, for the speed report.
struct ExportCosts {
  double converting = 0.0;  // pictures into the encoder's pixel format
  double encoding = 0.0;    // the encoders and the container (a video file)
  double writing = 0.0;     // compressing and writing pictures (a frame folder)
};

class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // One frame: width x height RGBA pixels, rows bottom-up (as GL reads
  // them). False once anything failed; error() says what.
  virtual bool addPicture(const unsigned char* rgba) = 0;
  // `frames` interleaved stereo frames of 16-bit samples.
  virtual bool addSound(const int16_t* samples, int frames) = 0;
  // Completes the output and gives it its final name.
  virtual bool finish() = 0;
  // One line saying what failed (empty while nothing did).
  virtual const char* error() const = 0;
  virtual ExportCosts costs() const = 0;
};

// The kind of output a target name asks for: a name ending in '/' is a
// frame folder; ".mp4" and ".mkv" (any letter case) are video files.
enum class ExportKind { kNone, kFrameFolder, kMp4, kMatroska };
ExportKind exportKindOf(const char* target);

// Opens the output (its temporary name); null with a one-line reason in
// `why` (at least 256 bytes) when it cannot be written.
ExportSink* openExportSink(const char* target, const ExportFormat& format, char* why, int whySize);
// What a part file of a split export says of itself, written into the
// file and checked by the join: which range it holds and of which export.
struct PartLabel {
  int part = 0, parts = 0;       // K of N
  long first = 0, end = 0;       // the export's pictures [first, end) in this part
  long total = 0;                // pictures in the whole export
  unsigned long long show = 0;   // a digest of the show and where it starts
  int width = 0, height = 0, framesPerSecond = 0, quality = 0;
};
void formatPartLabel(const PartLabel& label, char* out, int outSize);
bool parsePartLabel(const char* text, PartLabel* label);
// The K-th of N ranges of an export of `total` pictures: whole encoder
// segments, fewer for a later part, which first brings the show to its
// start, so that every part costs about the same; false when there are
// fewer segments than parts.
bool partRange(long total, int framesPerSecond, int part, int parts, long* first, long* end);

// A scratch name beside `target` (a file, or a folder without its trailing
// '/'), made by this call and nobody else: the final name, ".partial-",
// this machine's name, this process's id and six letters of its own, e.g.
// "show.mp4.partial-box-4242-q8Zt0a". The file (or the folder, `folder`)
// is created exclusively, so two exports to one name never share one.
// False with errno set when none can be made.
bool makeScratch(const char* target, bool folder, char* out, int outSize);
// Removes a scratch folder of --jobs: its part files (and their own
// scratch files) and the folder itself; nothing else in it is touched.
void removePartsFolder(const char* folder);

// Joins part files (any order) into `target` (.mp4 or .mkv) without
// encoding the pictures again; the parts' sound is encoded once, as a
// one-process export encodes it. 0 when done; 2 when the parts do not fit
// together (another show, size, rate or count, one missing or twice), 1
// when a file cannot be read or written; the reason in `why`.
int joinExportParts(const char* target, const char* const* parts, int count, char* why, int whySize);

// Whether the output's encoder takes the format (a video file's size and
// rate), asked before anything is drawn; false with the reason in `why`.
bool exportFormatAccepted(const char* target, const ExportFormat& format, char* why, int whySize);
// Closes the sink; one that did not finish is abandoned and its temporary
// output removed.
void closeExportSink(ExportSink* sink);
