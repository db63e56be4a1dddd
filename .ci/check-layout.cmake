# Keeps the layout's include rules: a family's calc/ folder includes the
# standard library and its own calc/ headers only, and zolan/ includes no
# screen code (no family header outside calc/, no screen program, no drawing
# console). Run as: cmake -DROOT=<source dir> -P check-layout.cmake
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

if(faults)
  message(FATAL_ERROR "Includes the layout does not allow:\n${faults}")
endif()
message(STATUS "Layout: calc/ and zolan/ include only what they may")
