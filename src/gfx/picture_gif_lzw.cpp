// SPDX-License-Identifier: GPL-2.0-or-later
// GIF LZW: code width starts at minimum + 1 bits and grows by one when the
// next free code reaches 2^width, up to 12; a full table (4096 entries)
// keeps 12-bit codes and learns nothing until the next clear code. The
// state lives in one record per call, so the decoder is re-entrant.
#include "gfx/picture_gif_lzw.h"

#include <cstdint>
#include <memory>

namespace {

constexpr int kMaxCodeWidth = 12;
constexpr int kTableSize = 1 << kMaxCodeWidth;
constexpr int kNoCode = -1;

// Bits from the sub-block chain, never reading past `size`.
class SubBlockBits {
 public:
  SubBlockBits(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  // False once the image data (or the input) has run out.
  bool readCode(int width, int* code) {
    while (bitCount_ < width) {
      int byte = 0;
      if (!nextByte(&byte)) return false;
      bits_ |= static_cast<uint32_t>(byte) << bitCount_;
      bitCount_ += 8;
    }
    *code = static_cast<int>(bits_ & ((1u << width) - 1));
    bits_ >>= width;
    bitCount_ -= width;
    return true;
  }

 private:
  bool nextByte(int* byte) {
    if (blockLeft_ == 0) {
      // A zero length is the block terminator; a missing one ends the data too.
      if (ended_ || pos_ >= size_ || data_[pos_] == 0) {
        ended_ = true;
        return false;
      }
      blockLeft_ = data_[pos_++];
    }
    if (pos_ >= size_) {
      ended_ = true;
      return false;
    }
    *byte = data_[pos_++];
    --blockLeft_;
    return true;
  }

  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
  int blockLeft_ = 0;
  bool ended_ = false;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
};

// The string table: each code is its prefix code plus one last index.
struct StringTable {
  uint16_t prefix[kTableSize];
  uint8_t suffix[kTableSize];
  uint16_t length[kTableSize];
};

class Output {
 public:
  Output(unsigned char* out, size_t size) : out_(out), size_(size) {}
  bool full() const { return pos_ >= size_; }
  size_t written() const { return pos_ < size_ ? pos_ : size_; }

  // Writes the string of `code` (back to front, along the prefix chain),
  // dropping what falls past the end, and returns its first index.
  uint8_t emit(const StringTable& table, int code) {
    const size_t length = table.length[code];
    size_t at = pos_ + length;
    for (size_t i = 0; i < length; ++i) {
      --at;
      if (at < size_) out_[at] = table.suffix[code];
      if (i + 1 < length) code = table.prefix[code];
    }
    pos_ += length;
    return table.suffix[code];
  }

 private:
  unsigned char* out_;
  size_t size_;
  size_t pos_ = 0;
};

class LzwDecoder {
 public:
  explicit LzwDecoder(int minCodeSize) : minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1) {
    for (int code = 0; code < clear_; ++code) {
      table_.prefix[code] = 0;
      table_.suffix[code] = static_cast<uint8_t>(code & 0xFF);
      table_.length[code] = 1;
    }
    reset();
  }

  void run(SubBlockBits* bits, Output* out) {
    int code = 0;
    while (!out->full() && bits->readCode(width_, &code)) {
      if (code == clear_) {
        reset();
      } else if (code == end_) {
        return;
      } else if (!step(code, out)) {
        return;
      }
    }
  }

 private:
  void reset() {
    width_ = minCodeSize_ + 1;
    nextFree_ = clear_ + 2;
    previous_ = kNoCode;
  }

  // One data code. False for a code past the table: the data is damaged
  // from here on, so decoding stops.
  bool step(int code, Output* out) {
    if (previous_ == kNoCode) {
      // The first code after a clear has no string to extend; one that is
      // not in the table yet cannot be meant, so it stands for index 0.
      if (code >= nextFree_) code = 0;
      firstOfPrevious_ = out->emit(table_, code);
      previous_ = code;
      return true;
    }
    if (code > nextFree_) return false;
    if (code == nextFree_) {
      // The code being defined right now: previous string + its own first index.
      addEntry(firstOfPrevious_);
      firstOfPrevious_ = out->emit(table_, code);
    } else {
      firstOfPrevious_ = out->emit(table_, code);
      addEntry(firstOfPrevious_);
    }
    previous_ = code;
    return true;
  }

  void addEntry(uint8_t last) {
    if (nextFree_ >= kTableSize) return;
    table_.prefix[nextFree_] = static_cast<uint16_t>(previous_);
    table_.suffix[nextFree_] = last;
    table_.length[nextFree_] = static_cast<uint16_t>(table_.length[previous_] + 1);
    ++nextFree_;
    if (nextFree_ == (1 << width_) && width_ < kMaxCodeWidth) ++width_;
  }

  StringTable table_;
  int minCodeSize_;
  int clear_;
  int end_;
  int width_ = 0;
  int nextFree_ = 0;
  int previous_ = kNoCode;
  uint8_t firstOfPrevious_ = 0;
};

}  // namespace

size_t decodeGifLzw(const unsigned char* blocks, size_t size, int minCodeSize, unsigned char* out, size_t outSize) {
  if (minCodeSize < kGifMinCodeSizeLow || minCodeSize > kGifMinCodeSizeHigh) return 0;
  SubBlockBits bits(blocks, size);
  Output output(out, outSize);
  // About 20 KB of table: kept off the stack.
  auto decoder = std::make_unique<LzwDecoder>(minCodeSize);
  decoder->run(&bits, &output);
  return output.written();
}
