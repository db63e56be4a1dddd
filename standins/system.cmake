# system: the launcher's "Info del Sistema", figures read from the host.
add_library(standins_system STATIC ${CMAKE_CURRENT_LIST_DIR}/system.cpp)
target_link_libraries(standins_system PUBLIC standins_screen kit_runtime)
zolan_program(system ${CMAKE_CURRENT_LIST_DIR}/system_main.cpp)
target_link_libraries(system PRIVATE standins_system)
zolan_test(standins_system_test ${CMAKE_CURRENT_LIST_DIR}/tests/system_test.cpp)
target_link_libraries(standins_system_test PRIVATE standins_system)
