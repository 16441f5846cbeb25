# SPDX-License-Identifier: GPL-2.0-or-later
# Holds the folder order of src/: a folder may include headers from itself
# and from the folders listed before it in LAYERS, never from one after it.
# A folder that is not listed fails too, so a new library has to be given
# its place. Run by CTest as
#   cmake -DSOURCE_DIR=src "-DLAYERS=platform;core;..." -P check-layering.cmake
if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -DLAYERS=a;b;c -P check-layering.cmake")
endif()

set(problems "")
file(GLOB folders RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder})
    list(FIND LAYERS ${folder} rank)
    if(rank EQUAL -1)
      string(APPEND problems "src/${folder} is not in the library order\n")
    endif()
  endif()
endforeach()

foreach(layer IN LISTS LAYERS)
  list(FIND LAYERS ${layer} rank)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
      list(FIND LAYERS ${target} target_rank)
      if(target_rank EQUAL -1)
        string(APPEND problems "src/${source}: includes from unknown folder '${target}'\n")
      elseif(target_rank GREATER rank)
        string(APPEND problems "src/${source}: ${layer} includes ${target}, which stands above it\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "the library order is broken:\n${problems}")
endif()
list(LENGTH LAYERS count)
message(STATUS "library order holds over ${count} folders")
