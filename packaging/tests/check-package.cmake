# Makes the Debian package into OUT and looks into it: the dependencies the
# Debian tools found, the commands, the program folder, the manual page, and
# nothing of the build (tests, benchmarks, the build tree's mark).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND cpack -G DEB -B ${OUT} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack ${rc}, ${count} packages:\n${log}")
endif()
execute_process(COMMAND dpkg-deb -f ${debs} Package Depends OUTPUT_VARIABLE fields)
execute_process(COMMAND dpkg-deb -c ${debs} OUTPUT_VARIABLE contents)
set(failures "")
foreach(want "Package: zolan" "libc6 (>= " "libstdc++6 (>= " "libtinfo6 (>= ")
  string(FIND "${fields}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND failures "control lacks \"${want}\"\n")
  endif()
endforeach()
foreach(want "./usr/bin/voxmar -> ../libexec/zolan/voxmar" "./usr/libexec/zolan/voxmar\n"
             "./usr/bin/zolan -> ../libexec/zolan/zolan" "./usr/libexec/zolan/zolan\n"
             "./usr/libexec/zolan/calculo\n" "./usr/share/man/man1/voxmar.1.gz\n"
             "./usr/share/doc/zolan/README.md\n")
  string(FIND "${contents}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND failures "package lacks ${want}\n")
  endif()
endforeach()
foreach(unwanted "_test" "bench" "probe" ".own-workshop" "/usr/local" "/lib/lib")
  string(FIND "${contents}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "package holds ${unwanted}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}\n${fields}\n${contents}")
endif()
