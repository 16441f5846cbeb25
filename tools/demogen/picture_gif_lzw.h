// SPDX-License-Identifier: GPL-2.0-or-later
// The GIF writer's LZW compressor: palette indices in, the code stream out
// (codes packed least-significant bit first, not yet cut into sub-blocks).
// It follows the decoder's rules exactly: codes start at minimum + 1 bits
// and widen as soon as the table holds a code that needs one more bit, up to
// 12 bits; when the table is full a clear code starts it afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demogen {

// `minCodeSize` 2..8; every index must be below 2^minCodeSize.
std::vector<uint8_t> lzwCompress(const uint8_t* indices, size_t count, int minCodeSize);

}  // namespace demogen
