// SPDX-License-Identifier: GPL-2.0-or-later
// The structure check alone, on written tunes damaged in known places.
#include "audio/xm_check.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/sound_layer.h"
#include "audio/xm_writer.h"

namespace {

// Runs the structure check on byte strings in memory, with no sound layer or file involved. The
// tests start from a tune made by writeXm, then change its version, cut it short or overwrite a
// count, and compare the returned code. XmLayout supplies the offsets, so cuts and patches follow
// the writer if its layout changes.
int check(const std::string& bytes) {
  return audio::checkXmImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Overwrites two bytes, low byte first as XM stores them, without changing the length: 0x7fff
// becomes ff 7f. Both positions must lie inside the string.
void putU16(std::string* bytes, size_t at, int value) {
  (*bytes)[at] = static_cast<char>(value & 0xff);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

TEST(XmCheck, WrittenTuneIsWhole) { EXPECT_EQ(check(writeXm(XmTune{})), audio::kSoundOk); }

TEST(XmCheck, OtherFilesAreUnknownFormat) {
  std::string modLike(2000, '\0');
  modLike.replace(1080, 4, "M.K.");
  // The last case swaps only the 17-byte signature for a lower-case one, so the match must be
  // case-sensitive even when the rest is whole.
  const std::string cases[] = {"", "Extended", "hello, this is a text file and no module at all", modLike,
                               "extended module: " + writeXm(XmTune{}).substr(17)};
  for (const std::string& bytes : cases) EXPECT_EQ(check(bytes), audio::kSoundErrFormat) << bytes.substr(0, 20);
}

TEST(XmCheck, VersionsOutsideTheKnownOnesAreRefused) {
  const struct {
    int version;
    int expected;
  } cases[] = {{0x0101, audio::kSoundErrVersion}, {0x0102, audio::kSoundOk}, {0x0103, audio::kSoundOk},
               {0x0104, audio::kSoundOk},         {0x0105, audio::kSoundErrVersion}, {0x0204, audio::kSoundErrVersion}};
  for (const auto& c : cases) {
    XmTune tune;
    tune.version = c.version;
    EXPECT_EQ(check(writeXm(tune)), c.expected) << std::hex << c.version;
  }
}

TEST(XmCheck, EveryCutShortFileIsDamaged) {
  XmLayout at;
  const std::string whole = writeXm(XmTune{}, &at);
  const struct {
    const char* where;
    // For the default tune the pattern starts at 336, its data at 345, the instrument at 379, the
    // sample header at 642 and the sample data at 682, with the end at 746.
    size_t length;
  } cuts[] = {
      {"inside the fixed header", 70},
      {"inside the order table", at.pattern - 10},
      {"inside the pattern header", at.pattern + 5},
      {"inside the pattern data", at.patternData + 3},
      {"inside the instrument header", at.instrument + 20},
      {"inside the instrument's extra fields", at.sampleHeader - 4},
      {"inside the sample header", at.sampleHeader + 10},
      {"before the sample data", at.sampleData},
      {"one byte short of the end", at.end - 1},
  };
  for (const auto& cut : cuts) EXPECT_EQ(check(whole.substr(0, cut.length)), audio::kSoundErrFileBad) << cut.where;
}

TEST(XmCheck, ImpossibleCountsAreDamaged) {
  XmLayout at;
  const std::string whole = writeXm(XmTune{}, &at);
  const struct {
    const char* what;
    // Offsets 68, 70 and 72 are fixed header fields. The sample patch hits the upper half of a
    // 32-bit length, turning 64 into 2147418176.
    size_t offset;
    int value;
  } cases[] = {
      {"no channels", 68, 0},
      {"too many channels", 68, 65},
      {"more patterns than written", 70, 2},
      {"more instruments than written", 72, 2},
      {"a pattern bigger than the file", at.pattern + 7, 0xffff},
      {"a sample bigger than the file", at.sampleHeader + 2, 0x7fff},
  };
  for (const auto& c : cases) {
    // Starts from the whole tune each time, so a case carries only its own damage.
    std::string bytes = whole;
    putU16(&bytes, c.offset, c.value);
    EXPECT_EQ(check(bytes), audio::kSoundErrFileBad) << c.what;
  }
}

}  // namespace
