# Fails when a program of the suite, or the kit's library, needs a shared
# library other than the C library's own and the kit's: the C++ run-time is
# linked in and the sound library loaded at the first tone, so that a start
# costs the loader next to nothing. The kit's library itself takes nothing
# of the C++ run-time but from the program that loads it. zolan-serve alone
# also links the system's TLS library, so that its security updates reach
# it; zolan, whose `zolan serve` runs zolan-serve in its place, does not.
# Run as: cmake -DREADELF=<readelf> -DPROGRAMS=<file;file...> -DKIT=<library> -P check-linked.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed "libc.so.6;libm.so.6;ld-linux-x86-64.so.2;ld-linux-aarch64.so.1;linux-vdso.so.1")
get_filename_component(kit_name ${KIT} NAME)
set(faults "")
foreach(file ${PROGRAMS} ${KIT})
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND faults "${file}: readelf failed\n")
    continue()
  endif()
  get_filename_component(name ${file} NAME)
  set(may ${allowed})
  if(NOT file STREQUAL KIT)
    list(APPEND may ${kit_name})
  endif()
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${out}")
  foreach(n ${needed})
    string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" lib "${n}")
    if(name STREQUAL "zolan-serve" AND lib MATCHES "^lib(ssl|crypto)\\.so\\.3$")
      continue()
    endif()
    if(NOT lib IN_LIST may)
      string(APPEND faults "${file}: ${lib}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Bibliotecas compartidas que los programas no deben necesitar:\n${faults}")
endif()
list(LENGTH PROGRAMS n)
message(STATUS "Enlace: ${n} programas solo necesitan la biblioteca de C y la del kit")
