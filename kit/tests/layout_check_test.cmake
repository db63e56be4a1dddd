# The layout check holds the kit's layers: on a small tree with one fault of
# each kind beside files that keep the rules, it fails and names exactly the
# faults. Run as: cmake -DROOT=<source dir> -DWORK=<scratch dir> -P <this>
set(tree ${WORK}/layout_check_tree)
file(REMOVE_RECURSE ${tree})
file(MAKE_DIRECTORY ${tree}/kit/posix)
file(COPY ${ROOT}/kit/layers.cmake DESTINATION ${tree}/kit)

# file, its text, and whether the check must name it
set(cases
  "attr.cpp|#include <unistd.h>|fault"
  "cp437.cpp|#include \"kit/console.h\"|fault"
  "files.cpp|#include \"kit/posix/signals.h\"|fault"
  "keys.cpp|#include \"kit/testing/headless.h\"|fault"
  "marker.cpp|#include <sys/stat.h>|fault"
  "numbers.cpp|#include <cstdio>\n#include \"kit/attr.h\"|ok"
  "console.cpp|#include <algorithm>\n#include \"kit/files.h\"|ok"
  "posix/main.cpp|#include <unistd.h>\n#include \"kit/console.h\"|ok")
foreach(c ${cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 text)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${tree}/kit/${name} "${text}\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${ROOT}/.ci/check-layout.cmake
                RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out_std)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${out_std}")
endif()
foreach(c ${cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 2 expect)
  string(FIND "${out}" "kit/${name}:" at)
  if(expect STREQUAL "fault" AND at EQUAL -1)
    message(FATAL_ERROR "the check did not name kit/${name}:\n${out}")
  elseif(expect STREQUAL "ok" AND NOT at EQUAL -1)
    message(FATAL_ERROR "the check named kit/${name}, which keeps the rules:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${tree})
