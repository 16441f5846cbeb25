// SPDX-License-Identifier: GPL-2.0-or-later
// Decoded pictures, before they become textures.
//
// Every decoder has two faces: one reading a data file by name and one
// reading bytes already in memory (the file face reads the file whole and
// hands it to the memory face, which is what the tests and fuzzers drive).
// Decoders return 1 on success and 0 on failure; on failure nothing is left
// allocated. Pixels are allocated through the allocation tracker and belong
// to the caller, who releases them with freePicture.
#pragma once

#include <cstddef>
#include <cstdint>

// Rows are stored top row first.
//   JPEG, BMP: width * height uint32_t values 0x00RRGGBB.
//   GIF:       width * height uint8_t palette indices.
//   PNG:       width * height * 4 bytes R, G, B, A.
struct Picture {
  int width = 0;
  int height = 0;
  void* pixels = nullptr;
};

// Pictures larger than this on either side are refused as damaged.
constexpr int kMaxPictureSide = 16384;

void freePicture(Picture* picture);

// Why the data file `path` does not decode, as one clause for a message
// about that file: it cannot be opened (and the system's reason), it is not
// a picture of the four kinds, its size is out of range, or it is damaged.
void describePictureFailure(const char* path, char* out, int size);

// GIF: palette receives 256 RGB triplets (768 bytes, red first), zero past
// the colours the file defines.
int readGif(const char* path, Picture* picture, unsigned char* palette);
int readGifMemory(const unsigned char* data, size_t size, Picture* picture, unsigned char* palette);

int readBmp(const char* path, Picture* picture);
int readBmpMemory(const unsigned char* data, size_t size, Picture* picture);

int readJpeg(const char* path, Picture* picture);
int readJpegMemory(const unsigned char* data, size_t size, Picture* picture);

// PNG: any colour type and depth becomes 8-bit RGBA; hasAlpha tells whether
// the file carried alpha of its own (an alpha channel or transparency
// chunk), so that the texture loader knows whether to compute it.
int readPng(const char* path, Picture* picture, bool* hasAlpha);
int readPngMemory(const unsigned char* data, size_t size, Picture* picture, bool* hasAlpha);
