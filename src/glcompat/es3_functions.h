// SPDX-License-Identifier: GPL-2.0-or-later
// The OpenGL ES 3.0 functions the fixed-function implementation draws with,
// fetched by name from the current ES context. Only this library's own
// sources include this (they see the GL names unmapped).
#pragma once

#include "glcompat/gl_entry.h"

// X(pointer type, name) for every ES 3.0 function used; all of them are in
// WebGL 2 too.
#define VX_ES3_FUNCTIONS(X) \
  X(decltype(&::glEnable), glEnable) \
  X(decltype(&::glDisable), glDisable) \
  X(decltype(&::glIsEnabled), glIsEnabled) \
  X(decltype(&::glClear), glClear) \
  X(decltype(&::glClearColor), glClearColor) \
  X(decltype(&::glClearStencil), glClearStencil) \
  X(decltype(&::glViewport), glViewport) \
  X(decltype(&::glScissor), glScissor) \
  X(decltype(&::glDepthFunc), glDepthFunc) \
  X(decltype(&::glDepthMask), glDepthMask) \
  X(decltype(&::glColorMask), glColorMask) \
  X(decltype(&::glBlendFunc), glBlendFunc) \
  X(decltype(&::glCullFace), glCullFace) \
  X(decltype(&::glFrontFace), glFrontFace) \
  X(decltype(&::glStencilFunc), glStencilFunc) \
  X(decltype(&::glStencilOp), glStencilOp) \
  X(decltype(&::glPolygonOffset), glPolygonOffset) \
  X(decltype(&::glLineWidth), glLineWidth) \
  X(decltype(&::glPixelStorei), glPixelStorei) \
  X(decltype(&::glReadPixels), glReadPixels) \
  X(decltype(&::glGetIntegerv), glGetIntegerv) \
  X(decltype(&::glGetFloatv), glGetFloatv) \
  X(decltype(&::glGetBooleanv), glGetBooleanv) \
  X(decltype(&::glGetString), glGetString) \
  X(decltype(&::glGetError), glGetError) \
  X(decltype(&::glFinish), glFinish) \
  X(decltype(&::glFlush), glFlush) \
  X(decltype(&::glHint), glHint) \
  X(decltype(&::glGenTextures), glGenTextures) \
  X(decltype(&::glDeleteTextures), glDeleteTextures) \
  X(decltype(&::glBindTexture), glBindTexture) \
  X(decltype(&::glTexImage2D), glTexImage2D) \
  X(decltype(&::glTexSubImage2D), glTexSubImage2D) \
  X(decltype(&::glTexParameteri), glTexParameteri) \
  X(decltype(&::glCopyTexSubImage2D), glCopyTexSubImage2D) \
  X(decltype(&::glDrawArrays), glDrawArrays) \
  X(decltype(&::glDrawElements), glDrawElements) \
  X(decltype(&::glReadBuffer), glReadBuffer) \
  X(PFNGLCLEARDEPTHFPROC, glClearDepthf) \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture) \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap) \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers) \
  X(PFNGLCREATESHADERPROC, glCreateShader) \
  X(PFNGLSHADERSOURCEPROC, glShaderSource) \
  X(PFNGLCOMPILESHADERPROC, glCompileShader) \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv) \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
  X(PFNGLDELETESHADERPROC, glDeleteShader) \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram) \
  X(PFNGLATTACHSHADERPROC, glAttachShader) \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation) \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram) \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) \
  X(PFNGLUSEPROGRAMPROC, glUseProgram) \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
  X(PFNGLUNIFORM1IPROC, glUniform1i) \
  X(PFNGLUNIFORM1FPROC, glUniform1f) \
  X(PFNGLUNIFORM3FVPROC, glUniform3fv) \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv) \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv) \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) \
  X(PFNGLGENBUFFERSPROC, glGenBuffers) \
  X(PFNGLBINDBUFFERPROC, glBindBuffer) \
  X(PFNGLBUFFERDATAPROC, glBufferData) \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv) \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers) \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage) \
  X(PFNGLGETSTRINGIPROC, glGetStringi) \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer) \
  X(PFNGLUNIFORM2FPROC, glUniform2f)

namespace glcompat {

// Holds one typed pointer per ES 3 function, so that drawing code calls GL through a table instead
// of linking to it. Both the members here and the lookups in loadEs3Functions are expanded from
// VX_ES3_FUNCTIONS, so one new line in that list declares, fetches and checks a function. The
// members stay null until loadEs3Functions has run with a lookup that works for the current
// context. After a failed load the struct is partly filled: what was found is set and the rest is
// null, so the return value has to be checked before anything is called.
struct Es3Functions {
// Turns a list entry into a member that starts as null: X(PFNGLUNIFORM1IPROC, glUniform1i) becomes
// PFNGLUNIFORM1IPROC glUniform1i = nullptr. The member carries the exact GL name because
// loadEs3Functions makes its lookup string from the same token; renaming an entry changes both the
// member and the string looked up.
#define VX_ES3_MEMBER(type, name) type name = nullptr;
  // The decltype entries take their type from the prototypes in the GL header without needing the
  // functions at link time, as decltype does not evaluate its operand. The leading :: matters
  // here: it makes the type refer to the global function and not to the member of the same name
  // being declared. List order sets the member order and also which absent function is reported
  // first.
  VX_ES3_FUNCTIONS(VX_ES3_MEMBER)
#undef VX_ES3_MEMBER
};

// Fetches every function through `lookUp`; false (naming the first missing
// one in *missing) when one is not there.
bool loadEs3Functions(void* (*lookUp)(const char* name), Es3Functions* out, const char** missing);

}  // namespace glcompat
