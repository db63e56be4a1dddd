# Keeps the layout's include rules: a family's calc/ folder includes the
# standard library and its own calc/ headers only, and zolan/ includes no
# screen code (no family header outside calc/, no screen program, no drawing
# console); the kit's own files keep its layers (below). Run as:
# cmake -DROOT=<source dir> -P check-layout.cmake (every build does).
cmake_minimum_required(VERSION 3.25)
set(faults "")

foreach(family karvon lx27 mt318 q415)
  file(GLOB_RECURSE files ${ROOT}/${family}/calc/*.h ${ROOT}/${family}/calc/*.cpp)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    if(rel MATCHES "/calc/tests/")
      continue()  # the tests of calc/ bring their test framework
    endif()
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(line MATCHES "\"([^\"]+)\"")
        if(NOT CMAKE_MATCH_1 MATCHES "^${family}/calc/")
          string(APPEND faults "${rel}: ${line}\n")
        endif()
      elseif(line MATCHES "<([^>]+)>")
        # Standard headers have no folder and no .h (the C ones are <cxxx>).
        if(CMAKE_MATCH_1 MATCHES "[/.]")
          string(APPEND faults "${rel}: ${line}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE files ${ROOT}/zolan/*.h ${ROOT}/zolan/*.cpp)
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  if(rel MATCHES "^zolan/tests/")
    continue()  # the tests drive the screen programs to compare with them
  endif()
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(h ${CMAKE_MATCH_1})
    if(h MATCHES "^(karvon|lx27|mt318|q415)/" AND NOT h MATCHES "^(karvon|lx27|mt318|q415)/calc/")
      string(APPEND faults "${rel}: ${line}\n")
    elseif(h MATCHES "^(screens|standins|launcher)/" OR h STREQUAL "kit/console.h"
           OR h STREQUAL "kit/frames.h" OR h STREQUAL "kit/errorscreen.h")
      string(APPEND faults "${rel}: ${line}\n")
    endif()
  endforeach()
endforeach()

# The kit: the files of kit/ itself are its pure core and the DOS runtime
# over it. Neither includes a system header (only the standard library's,
# without a folder or .h) nor anything of kit/posix/, kit/sound/,
# kit/testing/ or of a program of the suite: the host is reached through
# kit/host_files.h and the Backend, which kit/posix/ implements. The core
# includes nothing of the runtime. kit/layers.cmake names the runtime's files.
include(${ROOT}/kit/layers.cmake)
file(GLOB files ${ROOT}/kit/*.h ${ROOT}/kit/*.cpp)
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  get_filename_component(stem ${f} NAME_WE)
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "<([^>]+)>")
      if(CMAKE_MATCH_1 MATCHES "[/.]")
        string(APPEND faults "${rel}: ${line} (a system header: it belongs in kit/posix/)\n")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(h ${CMAKE_MATCH_1})
      if(NOT h MATCHES "^kit/[^/]+\\.h$")
        string(APPEND faults "${rel}: ${line} (the kit's core and runtime see only kit/*.h)\n")
      elseif(NOT stem IN_LIST KIT_RUNTIME_FILES)
        get_filename_component(included ${h} NAME_WE)
        if(included IN_LIST KIT_RUNTIME_FILES)
          string(APPEND faults "${rel}: ${line} (the pure core includes nothing of the runtime)\n")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes the layout does not allow:\n${faults}")
endif()
message(STATUS "Layout: calc/, zolan/ and the kit's layers include only what they may")
