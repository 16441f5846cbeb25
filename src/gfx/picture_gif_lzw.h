// SPDX-License-Identifier: GPL-2.0-or-later
// The GIF image-data decoder: LZW codes packed least-significant bit first
// into data sub-blocks (a length byte, then that many bytes; length 0 ends
// the image data).
#pragma once

#include <cstddef>

// Lowest and highest minimum code size the decoder takes.
constexpr int kGifMinCodeSizeLow = 2;
constexpr int kGifMinCodeSizeHigh = 9;

// Decodes the sub-blocks in `blocks` into palette indices written in order
// to `out`, which holds `outSize` indices. Decoding stops at the end code,
// at the end of the image data or of `blocks`, at a code past the table
// (damaged data) and once `out` is full; the return is the number of
// indices written. Indices past that count are left as they were.
// Literal codes above 255 (minimum code size 9) keep their low byte.
size_t decodeGifLzw(const unsigned char* blocks, size_t size, int minCodeSize, unsigned char* out, size_t outSize);
