# Makes the Debian package into OUT as ./package.sh does (cpack over this
# build), for the Package.* tests that read it; the maintainer is the tests'
# own (DEBFULLNAME and DEBEMAIL set by the test).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND cpack -G DEB -B ${OUT} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack ${rc}, ${count} packages:\n${log}")
endif()
# Its files, unpacked, for the tests that read the programs themselves.
execute_process(COMMAND dpkg-deb -x ${debs} ${OUT}/root COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${OUT}/deb "${debs}")
