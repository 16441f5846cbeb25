// SPDX-License-Identifier: GPL-2.0-or-later
// The messages the user sees when the music cannot start or a tune cannot
// be loaded, one per code of lastError().
#include "audio/sound_layer.h"

namespace audio {
namespace {

// Turns a numeric error code into a fixed English text by using the code as an index into a table.
// The order of the entries therefore matters: adding or removing one in the middle shifts the text
// of each later code.
const char* const kErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

constexpr int kErrorCount = static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]);

}  // namespace

// Codes outside the table, negative ones included, get a generic text, so the result is never
// null. With 20 entries, 19 is the last code with its own text and 20 gives "Unknown error". The
// strings are literals and must not be freed.
const char* soundErrorText(int code) {
  if (code < 0 || code >= kErrorCount) return "Unknown error";
  return kErrorTexts[code];
}

}  // namespace audio
