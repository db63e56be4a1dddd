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
