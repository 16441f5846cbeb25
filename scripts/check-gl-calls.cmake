# SPDX-License-Identifier: GPL-2.0-or-later
# Holds that drawing code reaches the GL through the entry-point table
# (src/glcompat/gl_entry.h): above the table's own folder no source includes
# <GL/gl.h> or <GL/glu.h> itself, which would call the desktop GL's
# functions directly and skip the OpenGL ES 3 implementation. Run by CTest as
#   cmake -DSOURCE_DIR=src "-DBELOW=platform;core;glcompat" -P check-gl-calls.cmake
if(NOT SOURCE_DIR OR NOT BELOW)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -DBELOW=a;b -P check-gl-calls.cmake")
endif()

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
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "GL calls that skip the entry-point table:\n${problems}")
endif()
message(STATUS "every GL call above the table goes through it")
