// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/gl_extensions.h"

#include <cstring>
#include <string>

#include "core/alloc_tracker.h"
#include "glcompat/gl_entry.h"

namespace glext {

// Looks up GL extension functions by name at run time and keeps their addresses in pointers that
// start out null. Most loaders first consult a list of extension names; the register combiner
// loader goes by the addresses alone. That list is a copy of the driver's GL_EXTENSIONS string
// without the hidden names, made on first request and kept until released. Names therefore have to
// be hidden before the loaders run, and the first request needs a current GL context.
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
PFNGLMULTITEXCOORD3FARBPROC glMultiTexCoord3fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
PFNGLLOCKARRAYSEXTPROC glLockArraysEXT = nullptr;
PFNGLUNLOCKARRAYSEXTPROC glUnlockArraysEXT = nullptr;
PFNGLSECONDARYCOLOR3FEXTPROC glSecondaryColor3fEXT = nullptr;

PFNGLCOMBINERPARAMETERFVNVPROC glCombinerParameterfvNV = nullptr;
PFNGLCOMBINERPARAMETERIVNVPROC glCombinerParameterivNV = nullptr;
PFNGLCOMBINERPARAMETERFNVPROC glCombinerParameterfNV = nullptr;
PFNGLCOMBINERPARAMETERINVPROC glCombinerParameteriNV = nullptr;
PFNGLCOMBINERINPUTNVPROC glCombinerInputNV = nullptr;
PFNGLCOMBINEROUTPUTNVPROC glCombinerOutputNV = nullptr;
PFNGLFINALCOMBINERINPUTNVPROC glFinalCombinerInputNV = nullptr;
PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC glGetCombinerInputParameterfvNV = nullptr;
PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC glGetCombinerInputParameterivNV = nullptr;
PFNGLGETCOMBINEROUTPUTPARAMETERFVNVPROC glGetCombinerOutputParameterfvNV = nullptr;
PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC glGetCombinerOutputParameterivNV = nullptr;
PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FVARBPROC glProgramLocalParameter4fvARB = nullptr;
PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer = nullptr;
PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers = nullptr;
PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage = nullptr;
PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;

namespace {

// The pointer type is deduced from the target, and the cast accepts any address, so nothing checks
// that the name and the target belong together.
template <class Pointer>
void fetch(Pointer* target, const char* name) {
  *target = reinterpret_cast<Pointer>(glcompat::procAddress(name));
}

// This platform hands out a pointer for any name at all, so a function
// counts as present only when its extension is listed too.
template <class Pointer>
void fetchIfListed(Pointer* target, const char* name, const char* extension) {
  // The string is cached, so asking for it once per function costs only the search. The null in
  // the other branch also wipes an address left from an earlier load.
  if (extensionListed(extensionString(), extension))
    fetch(target, name);
  else
    *target = nullptr;
}

}  // namespace

// Reports nothing back: a caller has to test the pointers it wants to use. Functions of an
// unlisted extension all end up null together.
void loadCoreEntryPoints() {
  const char* multitexture = "GL_ARB_multitexture";
  fetchIfListed(&glMultiTexCoord2fARB, "glMultiTexCoord2fARB", multitexture);
  fetchIfListed(&glMultiTexCoord3fARB, "glMultiTexCoord3fARB", multitexture);
  fetchIfListed(&glActiveTextureARB, "glActiveTextureARB", multitexture);
  fetchIfListed(&glClientActiveTextureARB, "glClientActiveTextureARB", multitexture);
  fetchIfListed(&glLockArraysEXT, "glLockArraysEXT", "GL_EXT_compiled_vertex_array");
  fetchIfListed(&glUnlockArraysEXT, "glUnlockArraysEXT", "GL_EXT_compiled_vertex_array");
  fetchIfListed(&glSecondaryColor3fEXT, "glSecondaryColor3fEXT", "GL_EXT_secondary_color");
}

// Fetches all eleven before checking any, so pointers can be set even when the result is a
// failure. Returns 0 when none is null, otherwise the place, counted from 1, of the first null
// one: if that is glCombinerInputNV, the result is 5.
int loadRegisterCombinerEntryPoints() {
  fetch(&glCombinerParameterfvNV, "glCombinerParameterfvNV");
  fetch(&glCombinerParameterivNV, "glCombinerParameterivNV");
  fetch(&glCombinerParameterfNV, "glCombinerParameterfNV");
  fetch(&glCombinerParameteriNV, "glCombinerParameteriNV");
  fetch(&glCombinerInputNV, "glCombinerInputNV");
  fetch(&glCombinerOutputNV, "glCombinerOutputNV");
  fetch(&glFinalCombinerInputNV, "glFinalCombinerInputNV");
  fetch(&glGetCombinerInputParameterfvNV, "glGetCombinerInputParameterfvNV");
  fetch(&glGetCombinerInputParameterivNV, "glGetCombinerInputParameterivNV");
  fetch(&glGetCombinerOutputParameterfvNV, "glGetCombinerOutputParameterfvNV");
  fetch(&glGetCombinerOutputParameterivNV, "glGetCombinerOutputParameterivNV");
  // The order here decides the number returned, and the loop bound below has to match the number
  // of entries.
  const void* inOrder[] = {
      reinterpret_cast<const void*>(glCombinerParameterfvNV),
      reinterpret_cast<const void*>(glCombinerParameterivNV),
      reinterpret_cast<const void*>(glCombinerParameterfNV),
      reinterpret_cast<const void*>(glCombinerParameteriNV),
      reinterpret_cast<const void*>(glCombinerInputNV),
      reinterpret_cast<const void*>(glCombinerOutputNV),
      reinterpret_cast<const void*>(glFinalCombinerInputNV),
      reinterpret_cast<const void*>(glGetCombinerInputParameterfvNV),
      reinterpret_cast<const void*>(glGetCombinerInputParameterivNV),
      reinterpret_cast<const void*>(glGetCombinerOutputParameterfvNV),
      reinterpret_cast<const void*>(glGetCombinerOutputParameterivNV),
  };
  for (int i = 0; i < 11; ++i)
    if (inOrder[i] == nullptr) return i + 1;
  return 0;
}

// True only when all five addresses are there; when the extension is unlisted or hidden, all five
// are set to null and the result is false.
bool loadFragmentProgramEntryPoints() {
  const char* fragmentProgram = "GL_ARB_fragment_program";
  fetchIfListed(&glGenProgramsARB, "glGenProgramsARB", fragmentProgram);
  fetchIfListed(&glDeleteProgramsARB, "glDeleteProgramsARB", fragmentProgram);
  fetchIfListed(&glBindProgramARB, "glBindProgramARB", fragmentProgram);
  fetchIfListed(&glProgramStringARB, "glProgramStringARB", fragmentProgram);
  fetchIfListed(&glProgramLocalParameter4fvARB, "glProgramLocalParameter4fvARB", fragmentProgram);
  return glGenProgramsARB != nullptr && glDeleteProgramsARB != nullptr && glBindProgramARB != nullptr &&
         glProgramStringARB != nullptr && glProgramLocalParameter4fvARB != nullptr;
}

// Resets every pointer declared at the top of this namespace without calling GL. A pointer added
// there needs a line here too, or its old address outlives the reset. The cached extension string
// is separate and goes with releaseExtensionString.
void clearEntryPoints() {
  glMultiTexCoord2fARB = nullptr;
  glMultiTexCoord3fARB = nullptr;
  glActiveTextureARB = nullptr;
  glClientActiveTextureARB = nullptr;
  glLockArraysEXT = nullptr;
  glUnlockArraysEXT = nullptr;
  glSecondaryColor3fEXT = nullptr;
  glCombinerParameterfvNV = nullptr;
  glCombinerParameterivNV = nullptr;
  glCombinerParameterfNV = nullptr;
  glCombinerParameteriNV = nullptr;
  glCombinerInputNV = nullptr;
  glCombinerOutputNV = nullptr;
  glFinalCombinerInputNV = nullptr;
  glGetCombinerInputParameterfvNV = nullptr;
  glGetCombinerInputParameterivNV = nullptr;
  glGetCombinerOutputParameterfvNV = nullptr;
  glGetCombinerOutputParameterivNV = nullptr;
  glGenProgramsARB = nullptr;
  glDeleteProgramsARB = nullptr;
  glBindProgramARB = nullptr;
  glProgramStringARB = nullptr;
  glProgramLocalParameter4fvARB = nullptr;
  glGenFramebuffers = nullptr;
  glDeleteFramebuffers = nullptr;
  glBindFramebuffer = nullptr;
  glCheckFramebufferStatus = nullptr;
  glFramebufferRenderbuffer = nullptr;
  glGenRenderbuffers = nullptr;
  glDeleteRenderbuffers = nullptr;
  glBindRenderbuffer = nullptr;
  glRenderbufferStorage = nullptr;
  glGenBuffersARB = nullptr;
  glDeleteBuffersARB = nullptr;
  glBindBufferARB = nullptr;
  glBufferDataARB = nullptr;
  glMapBufferARB = nullptr;
  glUnmapBufferARB = nullptr;
}

// Needs all three extensions. If one is unlisted it returns before any fetch and leaves the
// pointers as they were, unlike fetchIfListed, which writes null. True reports the listing; the
// addresses themselves are not tested.
bool loadOffscreenEntryPoints() {
  const char* extensions = extensionString();
  if (!extensionListed(extensions, "GL_ARB_framebuffer_object") ||
      !extensionListed(extensions, "GL_ARB_pixel_buffer_object") ||
      !extensionListed(extensions, "GL_ARB_vertex_buffer_object"))
    return false;
  // The listing was checked above for the whole group, so plain fetch is enough. The pixel buffer
  // extension brings no functions of its own: it reuses the buffer functions of
  // GL_ARB_vertex_buffer_object.
  fetch(&glGenFramebuffers, "glGenFramebuffers");
  fetch(&glDeleteFramebuffers, "glDeleteFramebuffers");
  fetch(&glBindFramebuffer, "glBindFramebuffer");
  fetch(&glCheckFramebufferStatus, "glCheckFramebufferStatus");
  fetch(&glFramebufferRenderbuffer, "glFramebufferRenderbuffer");
  fetch(&glGenRenderbuffers, "glGenRenderbuffers");
  fetch(&glDeleteRenderbuffers, "glDeleteRenderbuffers");
  fetch(&glBindRenderbuffer, "glBindRenderbuffer");
  fetch(&glRenderbufferStorage, "glRenderbufferStorage");
  fetch(&glGenBuffersARB, "glGenBuffersARB");
  fetch(&glDeleteBuffersARB, "glDeleteBuffersARB");
  fetch(&glBindBufferARB, "glBindBufferARB");
  fetch(&glBufferDataARB, "glBufferDataARB");
  fetch(&glMapBufferARB, "glMapBufferARB");
  fetch(&glUnmapBufferARB, "glUnmapBufferARB");
  return true;
}

}  // namespace glext

namespace {

char* g_extensions = nullptr;  // tracked copy, fetched once per driver
char g_hidden[1024] = {};      // names that are to look absent

// The GL string less the hidden names, blank-separated as GL gives it.
std::string filteredExtensions(const char* all) {
  std::string kept;
  const char* p = all;
  while (*p != '\0') {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end != '\0' && *end != ' ') ++end;
    // Blanks at the end of the string leave an empty word here, which is skipped.
    if (end > p) {
      const std::string word(p, end);
      // Whole names are compared, so hiding GL_EXT_texture leaves GL_EXT_texture3D in the list.
      if (!extensionListed(g_hidden, word.c_str())) {
        if (!kept.empty()) kept += ' ';
        kept += word;
      }
    }
    p = end;
  }
  return kept;
}

}  // namespace

// Finds a name only as a whole word of a blank-separated list, since one extension name is often
// the beginning of another.
bool extensionListed(const char* extensions, const char* name) {
  // An empty name would match everywhere with length 0 and could keep the loop below on the same
  // spot for ever; a name with a blank could match across two neighbours.
  if (extensions == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr) return false;
  const size_t length = std::strlen(name);
  const char* start = extensions;
  for (;;) {
    const char* where = std::strstr(start, name);
    if (where == nullptr) return false;
    const char* end = where + length;
    // The first test guards the second: at the very start of the list there is no character before
    // the match to read.
    if ((where == extensions || where[-1] == ' ') && (*end == ' ' || *end == '\0')) return true;
    // Looking for GL_EXT_texture in "GL_EXT_texture3D GL_EXT_texture", the match at 0 ends on '3'
    // and is refused; the search resumes at 14 and finds the whole word at 17. No whole word is
    // skipped, because the name holds no blank and so none can start inside the refused match.
    start = end;  // a partial match: go on behind it
  }
}

// The result belongs to this module and is valid until releaseExtensionString or hideGlExtensions
// frees it.
const char* extensionString() {
  if (g_extensions != nullptr) return g_extensions;
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A null from GL, as without a current context, counts as an empty list, and that empty list is
  // then cached like any other.
  const std::string kept = filteredExtensions(all != nullptr ? all : "");
  g_extensions = trackedStrdup(kept.c_str(), __LINE__, __FILE__);
  // If the copy could not be made, the caller sees an empty list and the next call tries again.
  return g_extensions != nullptr ? g_extensions : "";
}

// Afterwards the next extensionString call asks GL anew, which a change of driver needs.
void releaseExtensionString() {
  if (g_extensions == nullptr) return;
  TRACKED_FREE(g_extensions);
  g_extensions = nullptr;
}

// Replaces the earlier hidden names rather than adding to them; null hides nothing. Function
// pointers already loaded stay as they are until a loader runs again.
void hideGlExtensions(const char* names) {
  // Copies at most 1023 characters, so the last byte of the zero-filled array stays the
  // terminator; a longer list is cut there.
  std::strncpy(g_hidden, names != nullptr ? names : "", sizeof g_hidden - 1);
  // A list fetched before applies the old names; a driver whose creation
  // failed never got to release it.
  releaseExtensionString();
}
