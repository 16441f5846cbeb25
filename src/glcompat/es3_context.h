// SPDX-License-Identifier: GPL-2.0-or-later
// The fixed-function GL over OpenGL ES 3: switching the entry-point table
// to it and back, and the record its entry points work on.
//
// useEs3() is called with the ES context current, right after it is made;
// from then on every entry point of the table (and the extension functions
// procAddress hands out) is this library's, keeping the state ES lacks in
// one Es3Context and drawing through generated programs. useDesktop()
// releases what the library made in the context (call it while the context
// is still current) and puts the desktop GL's functions back.
// Everything stays inside WebGL 2's rules: geometry goes through buffers,
// no buffer is mapped, no geometry stage.
#pragma once

#include <string>

namespace glcompat {

// False, with *why saying what is missing, when the current context cannot
// carry the library (a function missing from the driver).
bool useEs3(void* (*lookUp)(const char* name), std::string* why);
void useDesktop();
// True between useEs3 and useDesktop.
bool onEs3();
// Programs compiled since useEs3: a frame drawn again compiles none.
int programsCompiled();

}  // namespace glcompat
