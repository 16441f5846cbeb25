// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/xm_check.h"

#include <cstdint>
#include <cstring>

#include "audio/sound_layer.h"

namespace audio {
namespace {

// Walks an XM image from front to back without decoding it, testing that each declared size stays
// inside the data. checkXmImage judges the magic, version and header limits, then passes one
// offset through skipPatterns and skipInstrument, which leave it at the next structure. The Cursor
// readers check nothing themselves, so a has call covering the bytes must come first.
constexpr char kMagic[] = "Extended Module: ";
constexpr size_t kMagicLength = sizeof kMagic - 1;
constexpr size_t kVersionOffset = 58;
constexpr size_t kHeaderSizeOffset = 60;  // the header size counts from here
constexpr size_t kFixedHeaderEnd = 80;    // through the default BPM
constexpr int kOldestVersion = 0x0102;
constexpr int kNewestVersion = 0x0104;
constexpr int kMaxChannels = 64;
constexpr int kMaxPatterns = 256;
constexpr int kMaxInstruments = 128;
constexpr int kMaxSamplesPerInstrument = 16;
constexpr size_t kInstrumentHeadFields = 29;  // size, name, type, sample count
constexpr size_t kSampleHeaderFields = 18;    // through the relative note and reserved byte

// A read cursor that never passes the end of the image.
struct Cursor {
  const unsigned char* data;
  size_t size;

  // Subtracts rather than adds, so a huge length cannot wrap around: with size 100, offset 90 and
  // length 20, the test 20 <= 10 fails.
  bool has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
  uint32_t u16(size_t offset) const { return data[offset] | (data[offset + 1] << 8); }
  uint32_t u32(size_t offset) const {
    // The top byte is widened before the shift because a value of 128 or more would not fit a
    // signed int.
    return data[offset] | (data[offset + 1] << 8) | (data[offset + 2] << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
  }
};

// Moves `at` past every pattern; false when one does not fit.
bool skipPatterns(const Cursor& in, int patterns, size_t* at) {
  for (int i = 0; i < patterns; ++i) {
    if (!in.has(*at, 9)) return false;
    const uint32_t headerLength = in.u32(*at);
    const uint32_t packedSize = in.u16(*at + 7);
    // A header length of 9 with 256 packed bytes moves the offset by 265; a length below 9 would
    // not even cover the fields just read.
    if (headerLength < 9 || !in.has(*at, size_t{headerLength} + packedSize)) return false;
    *at += size_t{headerLength} + packedSize;
  }
  return true;
}

// Moves `at` past one instrument with its sample headers and sample data.
bool skipInstrument(const Cursor& in, size_t* at) {
  if (!in.has(*at, kInstrumentHeadFields)) return false;
  const uint32_t instrumentSize = in.u32(*at);
  const uint32_t samples = in.u16(*at + 27);
  if (instrumentSize < kInstrumentHeadFields || samples > kMaxSamplesPerInstrument) return false;
  // Without samples the sample header size field may be absent, so only the instrument size has to
  // fit.
  if (samples == 0) {
    if (!in.has(*at, instrumentSize)) return false;
    *at += instrumentSize;
    return true;
  }
  if (!in.has(*at, kInstrumentHeadFields + 4)) return false;
  const uint32_t sampleHeaderSize = in.u32(*at + kInstrumentHeadFields);
  if (sampleHeaderSize < kSampleHeaderFields || !in.has(*at, instrumentSize)) return false;
  size_t header = *at + instrumentSize;
  uint64_t dataBytes = 0;
  // The headers of all samples come before the data of any, so the lengths are summed here and the
  // data is skipped in one step.
  for (uint32_t s = 0; s < samples; ++s) {
    if (!in.has(header, sampleHeaderSize)) return false;
    dataBytes += in.u32(header);  // sample length in bytes, whatever the sample width
    header += sampleHeaderSize;
  }
  // The 64-bit total is compared with the image size first, so the cast to size_t cannot cut it
  // short.
  if (dataBytes > in.size || !in.has(header, static_cast<size_t>(dataBytes))) return false;
  *at = header + static_cast<size_t>(dataBytes);
  return true;
}

}  // namespace

int checkXmImage(const unsigned char* data, size_t size) {
  const Cursor in{data, size};
  // An image too short for the magic is not XM at all, while one with the magic but under 80 bytes
  // counts as damaged.
  if (!in.has(0, kMagicLength) || std::memcmp(data, kMagic, kMagicLength) != 0) return kSoundErrFormat;
  if (!in.has(0, kFixedHeaderEnd)) return kSoundErrFileBad;
  const int version = static_cast<int>(in.u16(kVersionOffset));
  if (version < kOldestVersion || version > kNewestVersion) return kSoundErrVersion;
  const uint32_t headerSize = in.u32(kHeaderSizeOffset);
  const int channels = static_cast<int>(in.u16(68));
  const int patterns = static_cast<int>(in.u16(70));
  const int instruments = static_cast<int>(in.u16(72));
  if (headerSize < kFixedHeaderEnd - kHeaderSizeOffset || !in.has(kHeaderSizeOffset, headerSize)) return kSoundErrFileBad;
  if (channels < 1 || channels > kMaxChannels || patterns > kMaxPatterns || instruments > kMaxInstruments)
    return kSoundErrFileBad;
  // A header size of 276 puts the first pattern at 60 + 276 = 336.
  size_t at = kHeaderSizeOffset + headerSize;
  if (!skipPatterns(in, patterns, &at)) return kSoundErrFileBad;
  for (int i = 0; i < instruments; ++i)
    if (!skipInstrument(in, &at)) return kSoundErrFileBad;
  return kSoundOk;
}

}  // namespace audio
