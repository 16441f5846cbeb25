// SPDX-License-Identifier: GPL-2.0-or-later
// A structure check of an XM module image before it is handed to the
// module player: the magic text, the format version, and that every
// header, pattern, instrument and sample the file promises lies inside it.
// The player is lenient with files that are cut short (it plays what is
// there, with silence for what is missing); a demo tune that is cut short
// is damaged, and is refused like any other file that cannot be loaded.
#pragma once

#include <cstddef>

namespace audio {

// kSoundOk, kSoundErrFormat (not an XM module), kSoundErrVersion (an XM
// version other than 1.02 to 1.04) or kSoundErrFileBad (cut short or with
// impossible sizes).
int checkXmImage(const unsigned char* data, size_t size);

}  // namespace audio
