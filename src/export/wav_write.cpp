// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/wav_write.h"

#include <cstring>

namespace {

// Writes 16-bit stereo sound to a C stream, building each number byte by byte so that the
// machine's byte order plays no part. Samples land at the stream's current position, so a header
// must already be there to reserve its 44 bytes. Finishing writes that header again over the same
// bytes with the real length.
constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr int kHeaderBytes = 44;
// A RIFF file's sizes are 32-bit: the data may not pass 4 GiB less the header.
constexpr long long kLargestData = 0xFFFFFFFFLL - kHeaderBytes;

void put16(unsigned char* at, unsigned value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void put32(unsigned char* at, unsigned long value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool writeWavHeader(FILE* file, int rate, long long frames) {
  long long data = frames * kChannels * kBytesPerSample;
  if (data > kLargestData) data = kLargestData;
  unsigned char h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: one frame has 4 data bytes and gives 40.
  put32(h + 4, static_cast<unsigned long>(data + kHeaderBytes - 8));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);  // the format chunk's size
  put16(h + 20, 1);   // PCM
  put16(h + 22, kChannels);
  put32(h + 24, static_cast<unsigned long>(rate));
  put32(h + 28, static_cast<unsigned long>(rate) * kChannels * kBytesPerSample);
  put16(h + 32, kChannels * kBytesPerSample);
  put16(h + 34, 8 * kBytesPerSample);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, static_cast<unsigned long>(data));
  return std::fwrite(h, 1, sizeof h, file) == sizeof h;
}

bool writeWavSamples(FILE* file, const int16_t* samples, int frames) {
  unsigned char bytes[4096];
  const int count = frames * kChannels;
  // The inner loop advances i, up to 2048 samples per buffer; zero frames write nothing and
  // succeed.
  for (int i = 0; i < count;) {
    int n = 0;
    for (; i < count && n + 2 <= static_cast<int>(sizeof bytes); ++i, n += 2)
      put16(bytes + n, static_cast<unsigned>(static_cast<uint16_t>(samples[i])));
    if (std::fwrite(bytes, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) return false;
  }
  return true;
}

bool finishWavHeader(FILE* file, int rate, long long frames) {
  // Needs a seekable stream; the seek to the end afterwards lets further writes append.
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (!writeWavHeader(file, rate, frames)) return false;
  return std::fflush(file) == 0 && std::fseek(file, 0, SEEK_END) == 0;
}
