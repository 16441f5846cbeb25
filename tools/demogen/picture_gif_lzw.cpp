// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/picture_gif_lzw.h"

#include <algorithm>

namespace demogen {
namespace {

constexpr int kMaxCodeWidth = 12;
constexpr int kTableLimit = 1 << kMaxCodeWidth;  // 4096 codes
constexpr int kHashSize = 8192;                  // open addressing, at most half full

class BitPacker {
 public:
  void put(int code, int width) {
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      out_.push_back(static_cast<uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::vector<uint8_t> finish() {
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(bits_ & 0xFF));
    return std::move(out_);
  }

 private:
  std::vector<uint8_t> out_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

// The string table: (prefix code, next index) -> code.
class StringTable {
 public:
  StringTable() : keys_(kHashSize), codes_(kHashSize) { clear(); }
  void clear() { std::fill(keys_.begin(), keys_.end(), -1); }
  int find(int prefix, int index) const {
    const int key = (prefix << 8) | index;
    for (int slot = hash(key);; slot = (slot + 1) & (kHashSize - 1)) {
      if (keys_[slot] == -1) return -1;
      if (keys_[slot] == key) return codes_[slot];
    }
  }
  void add(int prefix, int index, int code) {
    const int key = (prefix << 8) | index;
    int slot = hash(key);
    while (keys_[slot] != -1) slot = (slot + 1) & (kHashSize - 1);
    keys_[slot] = key;
    codes_[slot] = static_cast<int16_t>(code);
  }

 private:
  static int hash(int key) { return static_cast<int>((static_cast<uint32_t>(key) * 2654435761u) >> 19); }
  std::vector<int32_t> keys_;
  std::vector<int16_t> codes_;
};

}  // namespace

std::vector<uint8_t> lzwCompress(const uint8_t* indices, size_t count, int minCodeSize) {
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  BitPacker out;
  StringTable table;
  int width = minCodeSize + 1;
  int nextCode = clearCode + 2;
  out.put(clearCode, width);
  if (count > 0) {
    int prefix = indices[0];
    for (size_t i = 1; i < count; ++i) {
      const int index = indices[i];
      const int found = table.find(prefix, index);
      if (found >= 0) {
        prefix = found;
        continue;
      }
      out.put(prefix, width);
      table.add(prefix, index, nextCode++);
      // The decoder adds each entry one code later than we do, so it widens
      // exactly when the table first holds a code of width + 1 bits.
      if (nextCode > (1 << width) && width < kMaxCodeWidth) ++width;
      if (nextCode == kTableLimit) {
        out.put(clearCode, width);
        table.clear();
        width = minCodeSize + 1;
        nextCode = clearCode + 2;
      }
      prefix = index;
    }
    out.put(prefix, width);
    // Reading that last code the decoder adds one more entry, which may
    // widen its codes before it reads the end code.
    if (nextCode == (1 << width) && width < kMaxCodeWidth) ++width;
  }
  out.put(endCode, width);
  return out.finish();
}

}  // namespace demogen
