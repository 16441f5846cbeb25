// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's XM writer: the header fields at their offsets, the cell
// packing, the delta-coded samples with their byte-counted loops, the
// playing time it predicts, and a small module read back by libopenmpt
// (cells, names, instruments, duration) and by the program's own check.
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_layer.h"
#include "audio/xm_check.h"
#include "demogen/xm_module.h"
#include "support/test_support.h"

namespace {

using demogen::XmCell;
using demogen::XmInstrument;
using demogen::XmModule;
using demogen::XmPattern;

constexpr size_t kPatternsStart = 60 + 276;  // header size counts from offset 60
constexpr size_t kInstrumentSize = 263;
constexpr size_t kSampleHeaderSize = 40;

int u16At(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8);
}
uint32_t u32At(const std::string& s, size_t at) {
  return static_cast<uint32_t>(u16At(s, at)) | (static_cast<uint32_t>(u16At(s, at + 2)) << 16);
}
std::vector<int> bytesAt(const std::string& s, size_t at, size_t count) {
  std::vector<int> out;
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(s[at + i]));
  return out;
}

XmPattern emptyPattern(int rows, int channels) {
  XmPattern p;
  p.rows = rows;
  p.cells.resize(static_cast<size_t>(rows) * channels);
  return p;
}

XmInstrument toneInstrument(const char* name, std::vector<int16_t> data, bool sixteenBit) {
  XmInstrument ins;
  ins.name = name;
  ins.sample.data = std::move(data);
  ins.sample.sixteenBit = sixteenBit;
  return ins;
}

// Two channels, one four-row pattern played twice, two instruments.
XmModule smallModule() {
  XmModule m;
  m.name = "Small Test";
  m.channels = 2;
  m.speed = 3;
  m.bpm = 150;
  m.patterns.push_back(emptyPattern(4, 2));
  m.patterns[0].cells[0] = XmCell{49, 1, 0x10 + 40, 0, 0};
  m.patterns[0].cells[3] = XmCell{61, 2, 0, 0, 0};
  m.orders = {0, 0};
  XmInstrument a = toneInstrument("eight", {0, 1000, -1000, 256, 0}, false);
  a.sample.loop = true;
  a.sample.loopStart = 1;
  XmInstrument b = toneInstrument("sixteen", {0, 300, -300, 0}, true);
  b.sample.loop = true;
  b.sample.loopStart = 2;
  b.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
  b.volumeEnvelope.sustain = 1;
  b.fadeout = 512;
  m.instruments = {a, b};
  return m;
}

TEST(DemogenXm, HeaderFieldsSitAtTheirOffsets) {
  const XmModule m = smallModule();
  const std::string xm = demogen::encodeXm(m);
  EXPECT_EQ(xm.substr(0, 17), "Extended Module: ");
  EXPECT_EQ(xm.substr(17, 10), "Small Test");
  EXPECT_EQ(xm[27], '\0');  // the name is padded with zeros
  EXPECT_EQ(static_cast<uint8_t>(xm[37]), 0x1a);
  EXPECT_EQ(u16At(xm, 58), 0x0104);
  EXPECT_EQ(u32At(xm, 60), 276u);
  EXPECT_EQ(u16At(xm, 64), 2);  // song length
  EXPECT_EQ(u16At(xm, 66), 0);  // restart position
  EXPECT_EQ(u16At(xm, 68), 2);  // channels
  EXPECT_EQ(u16At(xm, 70), 1);  // patterns
  EXPECT_EQ(u16At(xm, 72), 2);  // instruments
  EXPECT_EQ(u16At(xm, 74), 1);  // linear frequencies
  EXPECT_EQ(u16At(xm, 76), 3);
  EXPECT_EQ(u16At(xm, 78), 150);
  EXPECT_EQ(bytesAt(xm, 80, 3), (std::vector<int>{0, 0, 0}));
}

TEST(DemogenXm, CellsArePacked) {
  struct Case {
    XmCell cell;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {XmCell{}, {0x80}},
      {XmCell{49, 0, 0, 0, 0}, {0x81, 49}},
      {XmCell{97, 0, 0, 0, 0}, {0x81, 97}},
      {XmCell{49, 3, 0x30, 0, 0}, {0x87, 49, 3, 0x30}},
      {XmCell{0, 0, 0, 0x0F, 0x80}, {0x98, 0x0F, 0x80}},
      {XmCell{0, 0, 0, 0x0E, 0}, {0x88, 0x0E}},
      {XmCell{0, 0, 0, 0, 0x12}, {0x90, 0x12}},  // arpeggio: effect 0 with a parameter
      {XmCell{60, 2, 0x50, 0x08, 0x40}, {60, 2, 0x50, 0x08, 0x40}},  // all five: stored whole
  };
  for (const Case& c : cases) {
    XmModule m;
    m.channels = 1;
    m.patterns.push_back(emptyPattern(1, 1));
    m.patterns[0].cells[0] = c.cell;
    m.orders = {0};
    const std::string xm = demogen::encodeXm(m);
    EXPECT_EQ(u32At(xm, kPatternsStart), 9u);
    EXPECT_EQ(u16At(xm, kPatternsStart + 5), 1);  // rows
    ASSERT_EQ(u16At(xm, kPatternsStart + 7), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(bytesAt(xm, kPatternsStart + 9, c.bytes.size()), c.bytes) << "cell with note " << int{c.cell.note};
  }
}

TEST(DemogenXm, SamplesAreDeltaCodedWithLoopsInBytes) {
  const XmModule m = smallModule();
  const std::string xm = demogen::encodeXm(m);
  const size_t firstInstrument = kPatternsStart + 9 + static_cast<size_t>(u16At(xm, kPatternsStart + 7));
  ASSERT_EQ(u32At(xm, firstInstrument), kInstrumentSize);
  EXPECT_EQ(xm.substr(firstInstrument + 4, 5), "eight");
  EXPECT_EQ(u16At(xm, firstInstrument + 27), 1);  // one sample
  EXPECT_EQ(u32At(xm, firstInstrument + 29), kSampleHeaderSize);

  // 8-bit: the high bytes 0, 3, -4, 1, 0 as deltas; five frames of one byte.
  size_t header = firstInstrument + kInstrumentSize;
  EXPECT_EQ(u32At(xm, header), 5u);
  EXPECT_EQ(u32At(xm, header + 4), 1u);
  EXPECT_EQ(u32At(xm, header + 8), 4u);
  EXPECT_EQ(static_cast<uint8_t>(xm[header + 14]), 0x01);  // forward loop, 8-bit
  const size_t eightData = header + kSampleHeaderSize;
  EXPECT_EQ(bytesAt(xm, eightData, 5), (std::vector<int>{0, 3, 0xF9, 5, 0xFF}));

  // 16-bit: lengths in bytes, the type bit 4, deltas of 16 bits.
  const size_t second = eightData + 5;
  ASSERT_EQ(u32At(xm, second), kInstrumentSize);
  EXPECT_EQ(static_cast<uint8_t>(xm[second + 225]), 3);  // envelope points
  EXPECT_EQ(static_cast<uint8_t>(xm[second + 227]), 1);  // sustain point
  EXPECT_EQ(static_cast<uint8_t>(xm[second + 233]), 3);  // envelope on, with sustain
  EXPECT_EQ(u16At(xm, second + 239), 512);                // fadeout
  header = second + kInstrumentSize;
  EXPECT_EQ(u32At(xm, header), 8u);
  EXPECT_EQ(u32At(xm, header + 4), 4u);
  EXPECT_EQ(u32At(xm, header + 8), 4u);
  EXPECT_EQ(static_cast<uint8_t>(xm[header + 14]), 0x11);
  const size_t data = header + kSampleHeaderSize;
  EXPECT_EQ(static_cast<int16_t>(u16At(xm, data + 2)), 300);
  EXPECT_EQ(static_cast<int16_t>(u16At(xm, data + 4)), -600);
  EXPECT_EQ(static_cast<int16_t>(u16At(xm, data + 6)), 300);
  EXPECT_EQ(xm.size(), data + 8);
}

TEST(DemogenXm, PlayingTimeFollowsSpeedAndTempoChanges) {
  XmModule m;
  m.channels = 2;
  m.speed = 6;
  m.bpm = 125;  // a row of 6 ticks lasts 0.12 s
  m.patterns.push_back(emptyPattern(10, 2));
  m.orders = {0, 0};
  EXPECT_NEAR(demogen::xmPlaySeconds(m), 20 * 0.12, 1e-9);
  // From row 4 on: 3 ticks a row; from row 6 on, 150 BPM as well.
  m.patterns[0].cells[4 * 2 + 1] = XmCell{0, 0, 0, demogen::kXmEffectSpeed, 3};
  m.patterns[0].cells[6 * 2] = XmCell{0, 0, 0, demogen::kXmEffectSpeed, 150};
  const double first = 4 * 0.12 + 2 * 0.06 + 4 * (3 * 2.5 / 150);
  const double second = 10 * (3 * 2.5 / 150);  // the settings carry into the next order
  EXPECT_NEAR(demogen::xmPlaySeconds(m), first + second, 1e-9);
}

TEST(DemogenXm, LibopenmptAndTheProgramReadTheModule) {
  const XmModule m = smallModule();
  const std::string xm = demogen::encodeXm(m);
  EXPECT_EQ(audio::checkXmImage(reinterpret_cast<const unsigned char*>(xm.data()), xm.size()), audio::kSoundOk);

  openmpt_module* mod = openmpt_module_create_from_memory2(xm.data(), xm.size(), openmpt_log_func_silent, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mod, nullptr);
  const char* title = openmpt_module_get_metadata(mod, "title");
  EXPECT_STREQ(title, "Small Test");
  openmpt_free_string(title);
  EXPECT_EQ(openmpt_module_get_num_channels(mod), 2);
  EXPECT_EQ(openmpt_module_get_num_orders(mod), 2);
  EXPECT_EQ(openmpt_module_get_num_instruments(mod), 2);
  const char* name = openmpt_module_get_instrument_name(mod, 1);
  EXPECT_STREQ(name, "sixteen");
  openmpt_free_string(name);
  EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, 0), 4);
  const auto command = [&](int row, int channel, int which) {
    return openmpt_module_get_pattern_row_channel_command(mod, 0, row, channel, which);
  };
  // libopenmpt counts notes from C-0 = 1 as the file does, one octave
  // apart in its display only.
  EXPECT_EQ(command(0, 0, OPENMPT_MODULE_COMMAND_NOTE), 49 + 12);
  EXPECT_EQ(command(0, 0, OPENMPT_MODULE_COMMAND_INSTRUMENT), 1);
  EXPECT_EQ(command(0, 0, OPENMPT_MODULE_COMMAND_PARAMETER), 0);
  EXPECT_EQ(command(1, 1, OPENMPT_MODULE_COMMAND_NOTE), 61 + 12);
  EXPECT_EQ(command(1, 1, OPENMPT_MODULE_COMMAND_INSTRUMENT), 2);
  EXPECT_EQ(command(2, 0, OPENMPT_MODULE_COMMAND_NOTE), 0);
  EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), demogen::xmPlaySeconds(m), 1e-3);
  openmpt_module_destroy(mod);
}

}  // namespace
