// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of a video file that a one-process export and the joining of
// parts share, so that both write the same bytes: the container and its
// options, the H.264 encoder's settings, the order of picture timestamps
// and the AAC sound track.
//
// The H.264 stream is cut into segments of whole groups of pictures, each
// encoded by a fresh encoder: no encoder state crosses a segment's start,
// so a part that begins there encodes exactly what a one-process export
// does, and parts join without re-encoding.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>

#include "export/export_sink.h"

// The container tag a part carries its label in.
constexpr const char* kPartTag = "VEXMONT_PART";

// The container for `kind` writing to `name` (not opened yet); false when
// FFmpeg has no such muxer.
bool makeContainer(ExportKind kind, const char* name, AVFormatContext** out);
// Writes the header: the index at the front, no edit lists, timestamps
// as given. `frames` is how many pictures the file will hold (for the room
// Matroska keeps for its index).
int writeContainerHeader(AVFormatContext* container, ExportKind kind, long frames);

// A fresh H.264 encoder with the export's settings; null with the reason.
AVCodecContext* openPictureEncoder(const ExportFormat& format, bool globalHeader, char* why, int whySize);
// The decode-order timestamp of the n-th picture packet of the whole
// export: one frame behind its place, the delay two B-frames without a
// pyramid need.
inline int64_t pictureDecodeTime(int64_t n) { return n - 1; }

// The AAC track: stereo 16-bit samples in, AAC-LC out at the export's
// rate. The encoder's priming frame stands in for the first 1024 samples
// of the sound, so that the decoded sound lines up with the pictures from
// time 0 without an edit list.
class AacTrack {
 public:
  ~AacTrack();
  // Adds the stream to `container` (before its header is written).
  bool open(AVFormatContext* container, int rate, char* why, int whySize);
  // Encodes and writes; 0 or an FFmpeg error, `*step` naming the step
  // that failed ("encoding", "writing").
  int add(const int16_t* samples, int frames, const char** step);
  // The last partial frame, then what the encoder still holds.
  int finish(const char** step);
  AVStream* stream() const { return stream_; }

 private:
  int send(AVFrame* frame, const char** step);
  // Sends the samples gathered in the frame (its pts the samples before them).
  int sendFilled(const char** step);

  AVFormatContext* container_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int filled_ = 0;
  int64_t encoded_ = 0;     // samples handed to the encoder
  int64_t toSkip_ = 0;      // input samples the priming stands in for
};
