// SPDX-License-Identifier: GPL-2.0-or-later
// Small picture files written by the tests themselves (through the
// builders of picture_fixtures.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 24-bit bottom-up BMP; pixels are 0x00RRGGBB, top row first.
void writeBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
// A uniform picture of one colour.
void writeSolidBmp24(const std::string& path, int width, int height, uint32_t rgb);
// A GIF with a 256-colour global table (palette: up to 256 0x00RRGGBB
// entries) and 8-bit indices, top row first.
void writeGif(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
              const std::vector<uint8_t>& indices);
void writeSolidGif(const std::string& path, int width, int height, uint32_t rgb);
// An 8-bit PNG; `channels` 3 (RGB) or 4 (RGBA), rows top first.
void writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& bytes);
