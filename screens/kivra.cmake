# kivra: the LX-27 credits screen, started by lx-27 as kivra.exe.
add_library(screens_kivra STATIC ${CMAKE_CURRENT_LIST_DIR}/kivra.cpp)
target_link_libraries(screens_kivra PUBLIC kit_runtime)

zolan_program(kivra ${CMAKE_CURRENT_LIST_DIR}/kivra_main.cpp)
target_link_libraries(kivra PRIVATE screens_kivra)

zolan_test(screens_kivra_test ${CMAKE_CURRENT_LIST_DIR}/tests/kivra_test.cpp)
target_link_libraries(screens_kivra_test PRIVATE screens_kivra)
