# zolan_fuzz(<name> SOURCE <files...> LIBS <libraries...>) declares the fuzz
# target of one reader of outside input. Next to the calling CMakeLists.txt:
#   corpus/<name>/       seed inputs, kept small;
#   regressions/<name>/  every input that once made the target fail;
#   <name>.dict          the format's keywords, where it has any.
# The fuzz build (preset fuzz, clang) makes build-fuzz/fuzz/<name> with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer and lists it in
# build-fuzz/fuzz/targets.txt for .ci/fuzz. Every other build makes
# <name>_replay with the same entry function and a ctest that feeds it the
# corpus and the regressions.
set(ZOLAN_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz/targets.txt)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
file(WRITE ${ZOLAN_FUZZ_LIST} "")
if(ZOLAN_FUZZ)
  add_custom_target(fuzz)
endif()

function(zolan_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCE;LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(dict "")
  if(EXISTS ${dir}/${name}.dict)
    set(dict ${dir}/${name}.dict)
  endif()
  if(ZOLAN_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_libraries(${name} PRIVATE ${F_LIBS} kit_fuzz_check)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzz ${name})
    file(APPEND ${ZOLAN_FUZZ_LIST}
         "${name}\t${CMAKE_BINARY_DIR}/fuzz/${name}\t${dir}/corpus/${name}\t${dir}/regressions/${name}\t${dict}\n")
  else()
    add_executable(${name}_replay ${F_SOURCE} ${PROJECT_SOURCE_DIR}/kit/fuzz/replay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} kit_fuzz_check)
    add_test(NAME Fuzz.${name}.Replay
             COMMAND ${name}_replay ${dir}/corpus/${name} ${dir}/regressions/${name})
  endif()
endfunction()
