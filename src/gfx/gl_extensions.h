// SPDX-License-Identifier: GPL-2.0-or-later
// OpenGL extension entry points and the extension-string test.
//
// The entry points are fetched once by driver creation and called by their
// GL names inside the glext namespace (glext::glActiveTextureARB(...)); the
// namespace keeps them apart from the prototypes the system headers declare.
// A pointer is null when the driver did not provide the function, and the
// optional ones are tested by their callers.
#pragma once

#include "glcompat/gl_entry.h"
#include <GL/glext.h>

namespace glext {

extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
extern PFNGLMULTITEXCOORD3FARBPROC glMultiTexCoord3fARB;
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
extern PFNGLLOCKARRAYSEXTPROC glLockArraysEXT;
extern PFNGLUNLOCKARRAYSEXTPROC glUnlockArraysEXT;
extern PFNGLSECONDARYCOLOR3FEXTPROC glSecondaryColor3fEXT;

// GL_NV_register_combiners, fetched only when the extension is listed.
extern PFNGLCOMBINERPARAMETERFVNVPROC glCombinerParameterfvNV;
extern PFNGLCOMBINERPARAMETERIVNVPROC glCombinerParameterivNV;
extern PFNGLCOMBINERPARAMETERFNVPROC glCombinerParameterfNV;
extern PFNGLCOMBINERPARAMETERINVPROC glCombinerParameteriNV;
extern PFNGLCOMBINERINPUTNVPROC glCombinerInputNV;
extern PFNGLCOMBINEROUTPUTNVPROC glCombinerOutputNV;
extern PFNGLFINALCOMBINERINPUTNVPROC glFinalCombinerInputNV;
extern PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC glGetCombinerInputParameterfvNV;
extern PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC glGetCombinerInputParameterivNV;
extern PFNGLGETCOMBINEROUTPUTPARAMETERFVNVPROC glGetCombinerOutputParameterfvNV;
extern PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC glGetCombinerOutputParameterivNV;

// GL_ARB_fragment_program's program objects, fetched only when it is
// listed: what the register-combiner emulation runs on.
extern PFNGLGENPROGRAMSARBPROC glGenProgramsARB;
extern PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB;
extern PFNGLBINDPROGRAMARBPROC glBindProgramARB;
extern PFNGLPROGRAMSTRINGARBPROC glProgramStringARB;
extern PFNGLPROGRAMLOCALPARAMETER4FVARBPROC glProgramLocalParameter4fvARB;

// Framebuffer objects (GL_ARB_framebuffer_object) and pixel-buffer
// objects (GL_ARB_pixel_buffer_object on GL_ARB_vertex_buffer_object's
// buffer calls): what offscreen drawing and its read-back run on. Fetched
// only when both are listed.
extern PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers;
extern PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;
extern PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
extern PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
extern PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers;
extern PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
extern PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
extern PFNGLGENBUFFERSARBPROC glGenBuffersARB;
extern PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
extern PFNGLBINDBUFFERARBPROC glBindBufferARB;
extern PFNGLBUFFERDATAARBPROC glBufferDataARB;
extern PFNGLMAPBUFFERARBPROC glMapBufferARB;
extern PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB;
// Fetches the core set (multitexture, compiled arrays, secondary colour).
void loadCoreEntryPoints();
// Fetches the eleven register-combiner functions; returns the 1-based
// position of the first one missing, or 0 when all are there.
int loadRegisterCombinerEntryPoints();
// Fetches the five program-object functions; false when the extension is
// not listed.
bool loadFragmentProgramEntryPoints();
// Fetches the framebuffer and pixel-buffer functions; false when either
// extension is not listed.
bool loadOffscreenEntryPoints();
// Clears every entry point (driver shutdown).
void clearEntryPoints();

}  // namespace glext

// True when `name` occurs in `extensions` as a whole blank-separated word.
// An empty name or one containing a blank is never present.
bool extensionListed(const char* extensions, const char* name);

// The extension string as this run sees it: GL's own, fetched once, less any
// names hidden with hideGlExtensions. Valid until releaseExtensionString().
const char* extensionString();
void releaseExtensionString();
// Makes the named extensions (blank-separated) look absent, to exercise the
// paths taken on drivers that lack them. Takes effect at the next fetch.
void hideGlExtensions(const char* names);
