// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "audio/sound_layer.h"

namespace {

// Checks soundErrorText against fixed wording in two ways. The table pairs plain numbers with
// their exact texts, and the first test walks it row by row. The second test asks through the
// named constants instead, so a constant given the wrong number fails there even while the table
// still passes.
struct ErrorCase {
  int code;
  const char* text;
};

// Codes 0 to 19 each have a text of their own; 20, -1 and 1000 probe just past the end, below zero
// and far above, and must share one fallback. Spacing counts: the double space in row 1 and the
// trailing blank in row 12 are part of the expected text.
const ErrorCase kCases[] = {
    {0, "No errors"},
    {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
    {2, "This command failed because FSOUND_Init was not called"},
    {3, "Error initializing output device."},
    {4, "The output device is already in use and cannot be reused."},
    {5, "Playing the sound failed."},
    {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo output)"},
    {7, "Error setting cooperative level for hardware."},
    {8, "Error creating hardware sound buffer."},
    {9, "File not found"},
    {10, "Unknown file format"},
    {11, "Error loading file"},
    {12, "Not enough memory "},
    {13, "The version number of this file format is not supported"},
    {14, "An invalid parameter was passed to this function"},
    {15, "Tried to use an EAX command on a non EAX enabled channel or output."},
    {16, "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output."},
    {17, "Failed to allocate a new channel"},
    {18, "Recording not supported on this device"},
    {19, "Required Mediaplayer codec is not installed"},
    {20, "Unknown error"},
    {-1, "Unknown error"},
    {1000, "Unknown error"},
};

TEST(SoundErrors, EveryCodeHasItsText) {
  // Wrapping the result in std::string compares characters, not the addresses of two C strings.
  for (const ErrorCase& c : kCases) EXPECT_EQ(std::string(audio::soundErrorText(c.code)), c.text) << "code " << c.code;
}

TEST(SoundErrors, NamedCodesMatchTheirTexts) {
  EXPECT_STREQ(audio::soundErrorText(audio::kSoundErrInit), "Error initializing output device.");
  EXPECT_STREQ(audio::soundErrorText(audio::kSoundErrFormat), "Unknown file format");
  EXPECT_STREQ(audio::soundErrorText(audio::kSoundErrFileBad), "Error loading file");
  EXPECT_STREQ(audio::soundErrorText(audio::kSoundErrFileNotFound), "File not found");
}

}  // namespace
