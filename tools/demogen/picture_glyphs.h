// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's own 5x7 bitmap font, for the labels and titles drawn into
// the demo's pictures: the characters from ' ' (32) to '[' (91), that is
// punctuation, digits and capitals.
#pragma once

namespace demogen {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr char kFirstGlyph = ' ';
constexpr int kGlyphCount = 60;  // ' ' .. '['

// Whether font pixel (x, y) of character `c` is lit (x 0..4 from the left,
// y 0..6 from the top). Small letters read as capitals; a character outside
// the font reads as '?'.
bool glyphPixel(char c, int x, int y);

}  // namespace demogen
