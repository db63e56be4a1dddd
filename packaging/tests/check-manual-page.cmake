# Formats one manual page as man would, with every groff warning on; any
# warning or error fails.
execute_process(COMMAND groff -k -ww -z -man -Tutf8 ${PAGE}
                RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff ${rc}\n${warnings}")
endif()
# And through man's own pipeline, on a terminal of 80 columns.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 man --warnings -l ${PAGE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: man ${rc}\n${warnings}")
endif()
# Every line of it fits those 80 columns: man breaks the running text, but
# an example line is kept as written. Counted in characters (UTF-8).
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 man -l ${PAGE}
                COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 grep -nE "^.{81,}"
                RESULTS_VARIABLE rcs OUTPUT_VARIABLE wide)
list(GET rcs 0 man_rc)
list(GET rcs 1 grep_rc)
if(NOT man_rc EQUAL 0 OR NOT grep_rc EQUAL 1)
  message(FATAL_ERROR "${PAGE}: lines wider than 80 columns (man ${man_rc}, grep ${grep_rc}):\n${wide}")
endif()
