// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/xm_module.h"

#include <algorithm>
#include <utility>

namespace demogen {
namespace {

constexpr int kVersion = 0x0104;
constexpr uint32_t kHeaderSize = 276;        // from offset 60: 20 bytes of fields + 256 orders
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentSize = 263;    // what FastTracker 2 writes, reserved bytes included
constexpr uint32_t kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;

// Packing bits of a cell's first byte.
constexpr int kPacked = 0x80, kHasNote = 0x01, kHasInstrument = 0x02, kHasVolume = 0x04, kHasEffect = 0x08,
              kHasParam = 0x10;

class Bytes {
 public:
  void u8(int v) { out_.push_back(static_cast<char>(v & 0xff)); }
  void u16(int v) { u8(v), u8(v >> 8); }
  void u32(uint32_t v) { u16(static_cast<int>(v & 0xffff)), u16(static_cast<int>(v >> 16)); }
  // A fixed-width text field, cut or padded with zeros.
  void text(const std::string& s, size_t width) {
    std::string field = s.substr(0, width);
    field.resize(width, '\0');
    out_ += field;
  }
  void zeros(size_t count) { out_.append(count, '\0'); }
  void padTo(size_t size) { out_.resize(size, '\0'); }
  size_t size() const { return out_.size(); }
  std::string take() { return std::move(out_); }
  void append(const std::string& s) { out_ += s; }

 private:
  std::string out_;
};

void writeHeader(Bytes* out, const XmModule& m) {
  out->append("Extended Module: ");
  out->text(m.name, 20);
  out->u8(0x1a);
  out->text("demogen", 20);
  out->u16(kVersion);
  out->u32(kHeaderSize);
  out->u16(static_cast<int>(m.orders.size()));
  out->u16(0);  // restart position: never used, the song is played once
  out->u16(m.channels);
  out->u16(static_cast<int>(m.patterns.size()));
  out->u16(static_cast<int>(m.instruments.size()));
  out->u16(1);  // linear frequency table
  out->u16(m.speed);
  out->u16(m.bpm);
  for (int i = 0; i < 256; ++i) out->u8(i < static_cast<int>(m.orders.size()) ? m.orders[i] : 0);
}

// A cell with every field present is stored whole (its note byte is below
// 0x80, which marks it as unpacked); others are packed behind a mask byte.
void packCell(Bytes* out, const XmCell& c) {
  if (c.note && c.instrument && c.volume && c.effect && c.param) {
    out->u8(c.note), out->u8(c.instrument), out->u8(c.volume), out->u8(c.effect), out->u8(c.param);
    return;
  }
  const int mask = kPacked | (c.note ? kHasNote : 0) | (c.instrument ? kHasInstrument : 0) |
                   (c.volume ? kHasVolume : 0) | (c.effect ? kHasEffect : 0) | (c.param ? kHasParam : 0);
  out->u8(mask);
  if (c.note) out->u8(c.note);
  if (c.instrument) out->u8(c.instrument);
  if (c.volume) out->u8(c.volume);
  if (c.effect) out->u8(c.effect);
  if (c.param) out->u8(c.param);
}

void writePattern(Bytes* out, const XmPattern& p) {
  Bytes cells;
  for (const XmCell& c : p.cells) packCell(&cells, c);
  out->u32(kPatternHeaderSize);
  out->u8(0);  // packing type
  out->u16(p.rows);
  out->u16(static_cast<int>(cells.size()));
  out->append(cells.take());
}

void writeEnvelope(Bytes* out, const XmEnvelope& e) {
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const bool used = i < static_cast<int>(e.points.size());
    out->u16(used ? e.points[i].tick : 0);
    out->u16(used ? e.points[i].level : 0);
  }
}

// The sample's frames as the file stores them: deltas of successive values.
void writeSampleData(Bytes* out, const XmSample& s) {
  int previous = 0;
  for (int16_t v : s.data) {
    const int value = s.sixteenBit ? v : v >> 8;
    if (s.sixteenBit)
      out->u16(value - previous);
    else
      out->u8(value - previous);
    previous = value;
  }
}

void writeInstrument(Bytes* out, const XmInstrument& ins) {
  const size_t start = out->size();
  const XmSample& s = ins.sample;
  const XmEnvelope& env = ins.volumeEnvelope;
  out->u32(kInstrumentSize);
  out->text(ins.name, 22);
  out->u8(0);   // type
  out->u16(1);  // one sample
  out->u32(kSampleHeaderSize);
  out->zeros(96);  // every note plays sample 0
  writeEnvelope(out, env);
  writeEnvelope(out, XmEnvelope{});  // no panning envelope
  out->u8(static_cast<int>(env.points.size()));
  out->u8(0);
  out->u8(std::max(env.sustain, 0));
  out->zeros(2);  // volume loop start and end
  out->zeros(3);  // panning sustain, loop start, loop end
  out->u8(env.points.empty() ? 0 : (env.sustain >= 0 ? 3 : 1));  // on, sustain
  out->u8(0);
  out->u8(0);  // vibrato type: sine
  out->u8(ins.vibratoSweep);
  out->u8(ins.vibratoDepth);
  out->u8(ins.vibratoRate);
  out->u16(ins.fadeout);
  out->padTo(start + kInstrumentSize);

  const uint32_t width = s.sixteenBit ? 2 : 1;
  const uint32_t frames = static_cast<uint32_t>(s.data.size());
  const uint32_t loopStart = s.loop ? static_cast<uint32_t>(s.loopStart) : 0;
  out->u32(frames * width);
  out->u32(loopStart * width);
  out->u32(s.loop ? (frames - loopStart) * width : 0);
  out->u8(s.volume);
  out->u8(s.finetune);
  out->u8((s.loop ? 1 : 0) | (s.sixteenBit ? 0x10 : 0));
  out->u8(s.panning);
  out->u8(s.relativeNote);
  out->u8(0);
  out->text(ins.name, 22);
  writeSampleData(out, s);
}

}  // namespace

std::string encodeXm(const XmModule& module) {
  Bytes out;
  writeHeader(&out, module);
  for (const XmPattern& p : module.patterns) writePattern(&out, p);
  for (const XmInstrument& ins : module.instruments) writeInstrument(&out, ins);
  return out.take();
}

double xmPlaySeconds(const XmModule& module) {
  int speed = module.speed, bpm = module.bpm;
  double seconds = 0.0;
  for (uint8_t order : module.orders) {
    const XmPattern& p = module.patterns[order];
    const int channels = static_cast<int>(p.cells.size()) / p.rows;
    for (int row = 0; row < p.rows; ++row) {
      for (int ch = 0; ch < channels; ++ch) {
        const XmCell& c = p.cells[row * channels + ch];
        if (c.effect != kXmEffectSpeed || c.param == 0) continue;
        if (c.param < 32)
          speed = c.param;
        else
          bpm = c.param;
      }
      seconds += speed * 2.5 / bpm;
    }
  }
  return seconds;
}

}  // namespace demogen
