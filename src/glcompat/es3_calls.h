// SPDX-License-Identifier: GPL-2.0-or-later
// How the ES 3 entry points are put into the table, file by file.
#pragma once

#include "glcompat/es3_state.h"

namespace glcompat {

void fillStateCalls(EntryPoints& table);
void fillPixelCalls(EntryPoints& table, const Es3Functions& gl);
// The multitexture and secondary-colour extension calls' work.
void multiTexCoord(GLenum unit, float s, float t, float r);
void secondaryColor(float r, float g, float b);

}  // namespace glcompat
