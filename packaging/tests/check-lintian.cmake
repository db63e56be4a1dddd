# lintian over the package the fixture made in OUT: no error and no warning
# (the overrides the package carries say why a tag does not apply). Info and
# pedantic tags are shown, not failed.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(STATUS "Skipped: lintian is not installed (Debian package lintian, ./setup.sh installs it)")
  return()
endif()
file(READ ${OUT}/deb deb)
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info --pedantic ${deb}
                RESULT_VARIABLE rc OUTPUT_VARIABLE tags ERROR_VARIABLE log)
if(NOT rc EQUAL 0 OR tags MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian ${rc}:\n${tags}${log}")
endif()
message(STATUS "lintian: no error, no warning\n${tags}")
