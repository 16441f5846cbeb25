// SPDX-License-Identifier: GPL-2.0-or-later
#define VX_GLCOMPAT_INSIDE
#include "glcompat/gl_entry.h"

#include "platform/platform.h"

namespace glcompat {

// Builds the table g_entryPoints starts with, the desktop GL's functions in the order of
// VX_GL_ENTRY_POINTS and platform::glProcAddress as the last member.
EntryPoints desktopEntryPoints() {
#define VX_GL_ENTRY_ADDRESS(name) &::name,
  return EntryPoints{VX_GL_ENTRY_POINTS(VX_GL_ENTRY_ADDRESS) & platform::glProcAddress};
#undef VX_GL_ENTRY_ADDRESS
}

EntryPoints g_entryPoints = desktopEntryPoints();

}  // namespace glcompat
