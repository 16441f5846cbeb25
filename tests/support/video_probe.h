// SPDX-License-Identifier: GPL-2.0-or-later
// Reading back what an export wrote, through FFmpeg's own decoders: the
// streams a file holds (a video file, or a WAV file's one sound stream),
// its pictures as RGB and its sound as samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct VideoProbe {
  bool opened = false;
  std::string error;
  int videoStreams = 0, soundStreams = 0;
  std::string videoCodec, soundCodec;  // FFmpeg's codec names: "h264", "aac"
  int width = 0, height = 0;
  double framesPerSecond = 0.0;
  std::vector<std::vector<uint8_t>> pictures;  // every decoded picture, RGB, top row first
  int soundRate = 0, soundChannels = 0;
  std::vector<float> sound;  // decoded samples, interleaved
  // When each stream starts by the container, and the time of the first
  // picture and first sound the decoders gave, in seconds; NaN when unknown.
  double videoStart = NAN, soundStart = NAN;
  double firstPictureTime = NAN, firstSoundTime = NAN;
  // What video sites look at.
  std::string videoProfile, soundProfile;  // FFmpeg's names: "High", "LC"
  std::string pixelFormat;                 // "yuv420p"
  bool progressive = false;
  std::string pictureTypes;  // one letter per picture in presentation order: I, P, B
  std::vector<int> keyPackets;  // pictures (presentation index) whose packets are marked key
  // The container's layout, read from the file itself.
  std::vector<std::string> topBoxes;  // MP4: the top-level boxes in order ("ftyp", "moov", "mdat")
  bool editList = false;              // MP4: a track has an edit list
  bool cuesBeforeClusters = false;    // Matroska: the index before the first cluster
};

// Decodes the whole file (small test files only).
VideoProbe probeVideo(const std::string& path);

// Mean absolute difference of two RGB pictures of the same size, 0..255.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
