# SPDX-License-Identifier: GPL-2.0-or-later
# Holds that drawing code reaches the GL through the entry-point table
# (src/glcompat/gl_entry.h): above the table's own folder no source includes
# <GL/gl.h> or <GL/glu.h> itself, and no source calls a GL 1.x or GLU
# function (one the system's gl.h or glu.h declares) that the table does not
# list; either would call the desktop GL's function directly and skip the
# OpenGL ES 3 implementation. Run by CTest as
#   cmake -DSOURCE_DIR=src "-DBELOW=platform;core;glcompat" -DGL_HEADERS=/usr/include/GL
#         -P check-gl-calls.cmake
if(NOT SOURCE_DIR OR NOT BELOW OR NOT GL_HEADERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -DBELOW=a;b -DGL_HEADERS=DIR -P check-gl-calls.cmake")
endif()

# The functions the system headers declare, and those the table lists.
set(declared "")
foreach(header gl.h glu.h)
  file(STRINGS ${GL_HEADERS}/${header} lines REGEX "APIENTRY[ \t]+glu?[A-Z][A-Za-z0-9]*[ \t]*\\(")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "glu?[A-Z][A-Za-z0-9]*[ \t]*\\(" name "${line}")
    string(REGEX REPLACE "[ \t]*\\($" "" name "${name}")
    list(APPEND declared ${name})
  endforeach()
endforeach()
# (Read whole: the list's lines end in backslashes, which a CMake list
# would take for escapes.)
file(READ ${SOURCE_DIR}/glcompat/gl_entry.h table)
string(REGEX MATCHALL "X\\(glu?[A-Za-z0-9]+\\)" listed "${table}")
string(REGEX REPLACE "X\\((glu?[A-Za-z0-9]+)\\)" "\\1" listed "${listed}")

set(problems "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX REPLACE "/.*" "" folder "${source}")
  list(FIND BELOW ${folder} below)
  if(below EQUAL -1)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<GL/glu?\\.h>")
    if(includes)
      string(APPEND problems "src/${source}: includes the GL header itself\n")
    endif()
    file(READ ${SOURCE_DIR}/${source} text)
    string(REGEX MATCHALL "[^:A-Za-z0-9_]glu?[A-Z][A-Za-z0-9]*[ \t]*\\(" calls "${text}")
    foreach(call IN LISTS calls)
      string(REGEX REPLACE "^.(glu?[A-Za-z0-9]+).*" "\\1" name "${call}")
      list(FIND declared ${name} isGl)
      list(FIND listed ${name} isListed)
      if(NOT isGl EQUAL -1 AND isListed EQUAL -1)
        string(APPEND problems "src/${source}: calls ${name}, which the entry-point table does not list\n")
      endif()
    endforeach()
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "GL calls that skip the entry-point table:\n${problems}")
endif()
message(STATUS "every GL call above the table goes through it")
