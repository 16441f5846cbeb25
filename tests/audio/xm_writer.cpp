// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/xm_writer.h"

#include <cstdint>

namespace {

constexpr int kSampleLength = 64;     // bytes, one loop of the square wave
constexpr int kInstrumentSize = 263;  // the size trackers write
constexpr int kSampleHeaderSize = 40;

void u8(std::string* out, int v) { out->push_back(static_cast<char>(v & 0xff)); }
void u16(std::string* out, int v) { u8(out, v), u8(out, v >> 8); }
void u32(std::string* out, uint32_t v) { u16(out, static_cast<int>(v & 0xffff)), u16(out, static_cast<int>(v >> 16)); }
void text(std::string* out, const std::string& s, size_t width) {
  std::string field = s.substr(0, width);
  field.resize(width, '\0');
  out->append(field);
}
void zeros(std::string* out, size_t count) { out->append(count, '\0'); }

void header(std::string* out, const XmTune& tune) {
  out->append("Extended Module: ");
  text(out, "vexmont test tune", 20);
  u8(out, 0x1a);
  text(out, "vexmont tests", 20);
  u16(out, tune.version);
  u32(out, 276);  // header size from here: 20 bytes of fields + 256 orders
  u16(out, tune.orders);
  u16(out, 0);    // restart position
  u16(out, tune.channels);
  u16(out, 1);  // patterns
  u16(out, 1);  // instruments
  u16(out, 1);  // linear frequency table
  u16(out, tune.speed);
  u16(out, tune.bpm);
  zeros(out, 256);  // order table: pattern 0 at every position
}

// Every cell packed: a note cell with note and instrument, others empty.
std::string patternData(const XmTune& tune) {
  std::string data;
  for (int row = 0; row < tune.rows; ++row)
    for (int channel = 0; channel < tune.channels; ++channel) {
      if (row == 0 && channel == 0) {
        u8(&data, 0x80 | 0x01 | 0x02);
        u8(&data, tune.note);
        u8(&data, 1);
      } else {
        u8(&data, 0x80);
      }
    }
  return data;
}

void instrument(std::string* out, const XmTune& tune, XmLayout* layout) {
  const size_t start = out->size();
  u32(out, kInstrumentSize);
  text(out, "square", 22);
  u8(out, 0);
  u16(out, 1);  // samples
  u32(out, kSampleHeaderSize);
  zeros(out, 96 + 48 + 48);  // keymap: every note to sample 0; no envelopes
  zeros(out, 2 + 3 + 3 + 2 + 4);
  u16(out, 0);  // fadeout
  out->resize(start + kInstrumentSize, '\0');
  layout->sampleHeader = out->size();
  u32(out, kSampleLength);
  u32(out, 0);              // loop start
  u32(out, kSampleLength);  // loop length
  u8(out, tune.sampleVolume);
  u8(out, 0);  // finetune
  u8(out, 1);  // forward loop, 8-bit
  u8(out, tune.samplePanning);
  u8(out, 0);  // relative note
  u8(out, 0);
  text(out, "square", 22);
  layout->sampleData = out->size();
  int previous = 0;  // samples are stored as deltas
  for (int i = 0; i < kSampleLength; ++i) {
    const int value = (i / 8) % 2 == 0 ? tune.amplitude : -tune.amplitude;
    u8(out, value - previous);
    previous = value;
  }
}

}  // namespace

std::string writeXm(const XmTune& tune, XmLayout* layout) {
  XmLayout where;
  std::string out;
  header(&out, tune);
  where.pattern = out.size();
  const std::string cells = patternData(tune);
  u32(&out, 9);
  u8(&out, 0);
  u16(&out, tune.rows);
  u16(&out, static_cast<int>(cells.size()));
  where.patternData = out.size();
  out.append(cells);
  where.instrument = out.size();
  instrument(&out, tune, &where);
  where.end = out.size();
  if (layout != nullptr) *layout = where;
  return out;
}
