// SPDX-License-Identifier: GPL-2.0-or-later
// The shared texture cache: one GL texture per distinct (file, settings)
// pair, reference counted, kept as a list on the driver. Materials are the
// only callers, through GlDriver::loadTexture and GlDriver::releaseTexture.
#pragma once

// Alpha rules: how a picture without alpha of its own gets its alpha
// channel from the material's alpha.
constexpr int TEX_SOLID = 0;      // every pixel the material's alpha
constexpr int TEX_STENCIL = 1;    // black pixels transparent, the rest the material's alpha
constexpr int TEX_CLRBLEND1 = 2;  // brighter pixels more opaque

struct CachedTexture {
  int refCount;
  unsigned texture;  // GL texture name
  char name[256];    // file name as first requested
  int alphaCalc;
  int mipMap;
  int repeat;
  float alpha;  // 0..1
  int width, height;  // the size the load reported, reported again on every hit
  int keepsPictureAlpha;  // 1: a PNG's own alpha channel, not the material's alpha rule
  CachedTexture* next;
};

// The alpha byte of a GIF, JPEG or BMP pixel under rule `alphaCalc`.
unsigned char pictureAlpha(int alphaCalc, float alpha, unsigned char r, unsigned char g, unsigned char b);
// The alpha byte of a PNG pixel, for pictures without alpha of their own.
unsigned char pngAlpha(int alphaCalc, float alpha, unsigned char r, unsigned char g, unsigned char b);

// True when a side is one of the sizes textures keep: 2, 4, ... 1024, and
// not above the hardware's limit.
bool isValidTextureSide(int side, int maxSize);
// The side a picture is resampled to: the hardware limit when above it,
// else the smallest power of two not below the side and not below
// `smallest` (2 for GIF, JPEG and BMP pictures, 1 for PNG pictures).
int rescaledTextureSide(int side, int maxSize, int smallest = 2);
