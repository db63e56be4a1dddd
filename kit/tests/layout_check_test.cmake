# The layout check holds the folders' rules: on a small tree with one fault of
# each kind beside files that keep the rules, it fails and names exactly the
# faults. Run as: cmake -DROOT=<source dir> -DWORK=<scratch dir> -P <this>
set(tree ${WORK}/layout_check_tree)
file(REMOVE_RECURSE ${tree})

# file, its text, and whether the check must name it
set(cases
  "kit/core/attr.cpp|#include <unistd.h>|fault"
  "kit/core/cp437.cpp|#include \"kit/dos/console.h\"|fault"
  "kit/dos/files.cpp|#include \"kit/posix/signals.h\"|fault"
  "kit/core/keys.cpp|#include \"kit/testing/headless.h\"|fault"
  "kit/dos/marker.cpp|#include <sys/stat.h>|fault"
  "kit/core/numbers.cpp|#include <cstdio>\n#include \"kit/core/attr.h\"|ok"
  "kit/dos/console.cpp|#include <algorithm>\n#include \"kit/dos/files.h\"|ok"
  "kit/posix/main.cpp|#include <unistd.h>\n#include \"kit/dos/console.h\"|ok"
  "radio/band.h|#include \"kit/core/numbers.h\"|fault"
  "radio/step.h|#include <cstdint>\n#include \"radio/band.h\"|ok"
  "mt318/calc/synth.cpp|#include \"lx27/calc/divider.h\"|fault"
  "lx27/calc/divider.cpp|#include \"kit/core/numbers.h\"|fault"
  "q415/calc/matrix.cpp|#include \"radio/band.h\"\n#include \"q415/calc/matrix.h\"|ok"
  "karvon/menu.cpp|#include \"mt318/menu.h\"|fault"
  "karvon/screen.cpp|#include \"kit/posix/terminal.h\"|fault"
  "karvon/karvon_main.cpp|#include \"kit/posix/main.h\"\n#include \"karvon/calc/eprom.h\"|ok"
  "launcher/system.cpp|#include <sys/utsname.h>|fault"
  "zolan/plan.cpp|#include \"karvon/generator.h\"|fault"
  "zolan/fit.cpp|#include \"kit/dos/console.h\"|fault"
  "zolan/lx27.cpp|#include \"lx27/calc/divider.h\"\n#include \"kit/core/numbers.h\"|ok"
  "zolan/cli.cpp|#include \"serve/server.h\"|fault"
  "zolan/files.cpp|#include <unistd.h>\n#include \"kit/posix/atomic_file.h\"|fault"
  "serve/tls.cpp|#include <openssl/ssl.h>\n#include <sys/socket.h>\n#include \"zolan/plan.h\"|ok"
  "kit/tools/picture.cpp|#include <zlib.h>|ok"
  "kit/tools/font.cpp|#include <fcntl.h>|fault"
  "lx27/tests/flow_test.cpp|#include <sys/wait.h>\n#include \"mt318/menu.h\"|ok"
  "stray/thing.cpp|#include <cstdio>|fault")
foreach(c ${cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 text)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${tree}/${name} "${text}\n")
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
  string(FIND "${out}" "${name}:" at)
  if(expect STREQUAL "fault" AND at EQUAL -1)
    message(FATAL_ERROR "the check did not name ${name}:\n${out}")
  elseif(expect STREQUAL "ok" AND NOT at EQUAL -1)
    message(FATAL_ERROR "the check named ${name}, which keeps the rules:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${tree})
