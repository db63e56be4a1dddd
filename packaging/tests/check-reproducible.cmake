# Makes the package a second time, into OUT/again, as ./package.sh would
# later on the same tree, and fails unless it is the fixture's package byte
# for byte (every file dated by the changelog's entry, nothing of the
# moment or the machine in it). On a difference, says which member differs.
# Run as: cmake -DBUILD_DIR=<build> -DOUT=<fixture's folder> -P check-reproducible.cmake
file(READ ${OUT}/deb first)
set(again ${OUT}/again)
file(REMOVE_RECURSE ${again})
execute_process(COMMAND cpack -G DEB -B ${again} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB second ${again}/*.deb)
if(NOT rc EQUAL 0 OR NOT second)
  message(FATAL_ERROR "cpack ${rc}:\n${log}")
endif()
file(SHA256 ${first} first_sum)
file(SHA256 ${second} second_sum)
if(NOT first_sum STREQUAL second_sum)
  set(report "")
  foreach(member control.tar.xz data.tar.xz)
    foreach(deb first second)
      execute_process(COMMAND sh -c "ar p \"$0\" ${member} | xz -dc | tar -tv --full-time"
                              ${${deb}} OUTPUT_VARIABLE listing_${deb})
    endforeach()
    if(NOT listing_first STREQUAL listing_second)
      string(APPEND report "${member}, first:\n${listing_first}\nsecond:\n${listing_second}\n")
    endif()
  endforeach()
  message(FATAL_ERROR "Two packages of one tree differ:\n${first}\n${second}\n${report}")
endif()
file(REMOVE_RECURSE ${again})
message(STATUS "The package made twice is the same: ${first_sum}")
