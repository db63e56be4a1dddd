# zolan-serve.service as systemd reads it: `systemd-analyze verify` says
# nothing about it, and `systemd-analyze security` rates its sandbox at
# most 2.0 ("OK"). Both look at a root of their own (OUT): the unit where
# the package puts it, the zolan program it starts (ZOLAN), and the system's
# targets it names, so that nothing of this machine's own services counts.
#   cmake -DUNIT=... -DZOLAN=... -DOUT=... -P check-unit.cmake
find_program(analyze systemd-analyze)
if(NOT analyze)
  message("SKIP: no systemd-analyze on this machine (the systemd package)")
  return()
endif()

file(REMOVE_RECURSE ${OUT})
set(units ${OUT}/usr/lib/systemd/system)
file(MAKE_DIRECTORY ${units} ${OUT}/usr/bin)
file(COPY ${UNIT} DESTINATION ${units})
file(COPY_FILE ${ZOLAN} ${OUT}/usr/bin/zolan)
file(GLOB targets /usr/lib/systemd/system/*.target)
file(COPY ${targets} DESTINATION ${units} FOLLOW_SYMLINK_CHAIN)

get_filename_component(name ${UNIT} NAME)
execute_process(COMMAND ${analyze} verify --man=no --root=${OUT} ${name}
                RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT rc EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify ${rc}:\n${said}")
endif()
# The threshold is on the tool's scale of 0 to 100 (the exposure times ten).
execute_process(COMMAND ${analyze} security --offline=yes --threshold=20 --root=${OUT} ${name}
                RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "systemd-analyze security ${rc}:\n${said}")
endif()
file(REMOVE_RECURSE ${OUT})
