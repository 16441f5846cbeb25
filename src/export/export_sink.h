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
  int soundRate = 44100;  // stereo, 16-bit samples
};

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
// Closes the sink; one that did not finish is abandoned and its temporary
// output removed.
void closeExportSink(ExportSink* sink);
