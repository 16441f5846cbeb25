// SPDX-License-Identifier: GPL-2.0-or-later
// The fixed-function GL entry points the program calls, through one table.
//
// Drawing code includes this header instead of <GL/gl.h> and keeps calling
// glEnable(...), glBegin(...) and the rest by their GL names: each name is a
// macro for the matching member of glcompat::g_entryPoints. The table starts
// out holding the desktop GL's (and GLU's) own functions, so a desktop run
// calls exactly what it called before; an OpenGL ES 3 run points it at this
// library's implementations over shaders (glcompat/es3_context.h).
// Extension entry points are not listed here: the GL driver fetches those by
// name through glcompat::procAddress().
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// X(name) for every GL 1.x and GLU function reached through the table.
#define VX_GL_ENTRY_POINTS(X) \
  X(glAlphaFunc) \
  X(glBegin) \
  X(glBindTexture) \
  X(glBlendFunc) \
  X(glClear) \
  X(glClearColor) \
  X(glClearDepth) \
  X(glClearStencil) \
  X(glColor3f) \
  X(glColor4f) \
  X(glColor4fv) \
  X(glColorMask) \
  X(glColorPointer) \
  X(glCopyTexSubImage2D) \
  X(glCullFace) \
  X(glDeleteTextures) \
  X(glDepthFunc) \
  X(glDepthMask) \
  X(glDisable) \
  X(glDisableClientState) \
  X(glDrawBuffer) \
  X(glDrawElements) \
  X(glEnable) \
  X(glEnableClientState) \
  X(glEnd) \
  X(glFinish) \
  X(glFlush) \
  X(glFogf) \
  X(glFogfv) \
  X(glFogi) \
  X(glFrontFace) \
  X(glGenTextures) \
  X(glGetDoublev) \
  X(glGetError) \
  X(glGetFloatv) \
  X(glGetIntegerv) \
  X(glGetString) \
  X(glGetTexImage) \
  X(glHint) \
  X(glIsEnabled) \
  X(glLightModelfv) \
  X(glLightModeli) \
  X(glLightf) \
  X(glLightfv) \
  X(glLineWidth) \
  X(glLoadIdentity) \
  X(glMaterialf) \
  X(glMaterialfv) \
  X(glMatrixMode) \
  X(glMultMatrixf) \
  X(glNormal3f) \
  X(glNormal3fv) \
  X(glNormalPointer) \
  X(glOrtho) \
  X(glPixelStorei) \
  X(glPolygonMode) \
  X(glPolygonOffset) \
  X(glPopAttrib) \
  X(glPopMatrix) \
  X(glPushAttrib) \
  X(glPushMatrix) \
  X(glReadBuffer) \
  X(glReadPixels) \
  X(glRenderMode) \
  X(glRotatef) \
  X(glScalef) \
  X(glScissor) \
  X(glShadeModel) \
  X(glStencilFunc) \
  X(glStencilOp) \
  X(glTexCoord2f) \
  X(glTexCoord2fv) \
  X(glTexCoordPointer) \
  X(glTexEnvf) \
  X(glTexEnvi) \
  X(glTexGenfv) \
  X(glTexGeni) \
  X(glTexImage1D) \
  X(glTexImage2D) \
  X(glTexParameteri) \
  X(glTexSubImage2D) \
  X(glTranslatef) \
  X(glVertex2f) \
  X(glVertex3f) \
  X(glVertex3fv) \
  X(glVertexPointer) \
  X(glViewport) \
  X(gluBuild2DMipmaps) \
  X(gluLookAt) \
  X(gluPerspective)

namespace glcompat {

struct EntryPoints {
#define VX_GL_ENTRY_MEMBER(name) decltype(&::name) name;
  VX_GL_ENTRY_POINTS(VX_GL_ENTRY_MEMBER)
#undef VX_GL_ENTRY_MEMBER
  // Extension and later-GL functions by name; null when there is none.
  void* (*procAddress)(const char* name);
};

// The table every GL call of the program goes through; see the top of the
// file. Written only when a context is made (glcompat/es3_context.h) and
// put back to the desktop's when it goes.
extern EntryPoints g_entryPoints;

// The desktop GL's own functions, as the table holds them by default.
EntryPoints desktopEntryPoints();

// The function of that name the running GL provides, or null. On the
// desktop: what the platform's lookup returns (which answers any name; test
// the extension string first).
inline void* procAddress(const char* name) { return g_entryPoints.procAddress(name); }

}  // namespace glcompat

// The table's own sources see the real functions and name things freely.
#ifndef VX_GLCOMPAT_INSIDE
#define glAlphaFunc ::glcompat::g_entryPoints.glAlphaFunc
#define glBegin ::glcompat::g_entryPoints.glBegin
#define glBindTexture ::glcompat::g_entryPoints.glBindTexture
#define glBlendFunc ::glcompat::g_entryPoints.glBlendFunc
#define glClear ::glcompat::g_entryPoints.glClear
#define glClearColor ::glcompat::g_entryPoints.glClearColor
#define glClearDepth ::glcompat::g_entryPoints.glClearDepth
#define glClearStencil ::glcompat::g_entryPoints.glClearStencil
#define glColor3f ::glcompat::g_entryPoints.glColor3f
#define glColor4f ::glcompat::g_entryPoints.glColor4f
#define glColor4fv ::glcompat::g_entryPoints.glColor4fv
#define glColorMask ::glcompat::g_entryPoints.glColorMask
#define glColorPointer ::glcompat::g_entryPoints.glColorPointer
#define glCopyTexSubImage2D ::glcompat::g_entryPoints.glCopyTexSubImage2D
#define glCullFace ::glcompat::g_entryPoints.glCullFace
#define glDeleteTextures ::glcompat::g_entryPoints.glDeleteTextures
#define glDepthFunc ::glcompat::g_entryPoints.glDepthFunc
#define glDepthMask ::glcompat::g_entryPoints.glDepthMask
#define glDisable ::glcompat::g_entryPoints.glDisable
#define glDisableClientState ::glcompat::g_entryPoints.glDisableClientState
#define glDrawBuffer ::glcompat::g_entryPoints.glDrawBuffer
#define glDrawElements ::glcompat::g_entryPoints.glDrawElements
#define glEnable ::glcompat::g_entryPoints.glEnable
#define glEnableClientState ::glcompat::g_entryPoints.glEnableClientState
#define glEnd ::glcompat::g_entryPoints.glEnd
#define glFinish ::glcompat::g_entryPoints.glFinish
#define glFlush ::glcompat::g_entryPoints.glFlush
#define glFogf ::glcompat::g_entryPoints.glFogf
#define glFogfv ::glcompat::g_entryPoints.glFogfv
#define glFogi ::glcompat::g_entryPoints.glFogi
#define glFrontFace ::glcompat::g_entryPoints.glFrontFace
#define glGenTextures ::glcompat::g_entryPoints.glGenTextures
#define glGetDoublev ::glcompat::g_entryPoints.glGetDoublev
#define glGetError ::glcompat::g_entryPoints.glGetError
#define glGetFloatv ::glcompat::g_entryPoints.glGetFloatv
#define glGetIntegerv ::glcompat::g_entryPoints.glGetIntegerv
#define glGetString ::glcompat::g_entryPoints.glGetString
#define glGetTexImage ::glcompat::g_entryPoints.glGetTexImage
#define glHint ::glcompat::g_entryPoints.glHint
#define glIsEnabled ::glcompat::g_entryPoints.glIsEnabled
#define glLightModelfv ::glcompat::g_entryPoints.glLightModelfv
#define glLightModeli ::glcompat::g_entryPoints.glLightModeli
#define glLightf ::glcompat::g_entryPoints.glLightf
#define glLightfv ::glcompat::g_entryPoints.glLightfv
#define glLineWidth ::glcompat::g_entryPoints.glLineWidth
#define glLoadIdentity ::glcompat::g_entryPoints.glLoadIdentity
#define glMaterialf ::glcompat::g_entryPoints.glMaterialf
#define glMaterialfv ::glcompat::g_entryPoints.glMaterialfv
#define glMatrixMode ::glcompat::g_entryPoints.glMatrixMode
#define glMultMatrixf ::glcompat::g_entryPoints.glMultMatrixf
#define glNormal3f ::glcompat::g_entryPoints.glNormal3f
#define glNormal3fv ::glcompat::g_entryPoints.glNormal3fv
#define glNormalPointer ::glcompat::g_entryPoints.glNormalPointer
#define glOrtho ::glcompat::g_entryPoints.glOrtho
#define glPixelStorei ::glcompat::g_entryPoints.glPixelStorei
#define glPolygonMode ::glcompat::g_entryPoints.glPolygonMode
#define glPolygonOffset ::glcompat::g_entryPoints.glPolygonOffset
#define glPopAttrib ::glcompat::g_entryPoints.glPopAttrib
#define glPopMatrix ::glcompat::g_entryPoints.glPopMatrix
#define glPushAttrib ::glcompat::g_entryPoints.glPushAttrib
#define glPushMatrix ::glcompat::g_entryPoints.glPushMatrix
#define glReadBuffer ::glcompat::g_entryPoints.glReadBuffer
#define glReadPixels ::glcompat::g_entryPoints.glReadPixels
#define glRenderMode ::glcompat::g_entryPoints.glRenderMode
#define glRotatef ::glcompat::g_entryPoints.glRotatef
#define glScalef ::glcompat::g_entryPoints.glScalef
#define glScissor ::glcompat::g_entryPoints.glScissor
#define glShadeModel ::glcompat::g_entryPoints.glShadeModel
#define glStencilFunc ::glcompat::g_entryPoints.glStencilFunc
#define glStencilOp ::glcompat::g_entryPoints.glStencilOp
#define glTexCoord2f ::glcompat::g_entryPoints.glTexCoord2f
#define glTexCoord2fv ::glcompat::g_entryPoints.glTexCoord2fv
#define glTexCoordPointer ::glcompat::g_entryPoints.glTexCoordPointer
#define glTexEnvf ::glcompat::g_entryPoints.glTexEnvf
#define glTexEnvi ::glcompat::g_entryPoints.glTexEnvi
#define glTexGenfv ::glcompat::g_entryPoints.glTexGenfv
#define glTexGeni ::glcompat::g_entryPoints.glTexGeni
#define glTexImage1D ::glcompat::g_entryPoints.glTexImage1D
#define glTexImage2D ::glcompat::g_entryPoints.glTexImage2D
#define glTexParameteri ::glcompat::g_entryPoints.glTexParameteri
#define glTexSubImage2D ::glcompat::g_entryPoints.glTexSubImage2D
#define glTranslatef ::glcompat::g_entryPoints.glTranslatef
#define glVertex2f ::glcompat::g_entryPoints.glVertex2f
#define glVertex3f ::glcompat::g_entryPoints.glVertex3f
#define glVertex3fv ::glcompat::g_entryPoints.glVertex3fv
#define glVertexPointer ::glcompat::g_entryPoints.glVertexPointer
#define glViewport ::glcompat::g_entryPoints.glViewport
#define gluBuild2DMipmaps ::glcompat::g_entryPoints.gluBuild2DMipmaps
#define gluLookAt ::glcompat::g_entryPoints.gluLookAt
#define gluPerspective ::glcompat::g_entryPoints.gluPerspective
#endif
