# info: the MT-318 credits screen.
add_library(screens_info STATIC ${CMAKE_CURRENT_LIST_DIR}/info.cpp)
target_link_libraries(screens_info PUBLIC kit_runtime)
zolan_program(info ${CMAKE_CURRENT_LIST_DIR}/info_main.cpp)
target_link_libraries(info PRIVATE screens_info)
zolan_test(screens_info_test ${CMAKE_CURRENT_LIST_DIR}/tests/info_test.cpp)
target_link_libraries(screens_info_test PRIVATE screens_info)
