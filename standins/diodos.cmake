# diodos: the picture of the MT-318 programming board.
add_library(standins_diodos STATIC ${CMAKE_CURRENT_LIST_DIR}/diodos.cpp)
target_link_libraries(standins_diodos PUBLIC mt318_programs kit_runtime)
zolan_program(diodos ${CMAKE_CURRENT_LIST_DIR}/diodos_main.cpp)
target_link_libraries(diodos PRIVATE standins_diodos)
zolan_test(standins_diodos_test ${CMAKE_CURRENT_LIST_DIR}/tests/diodos_test.cpp)
target_link_libraries(standins_diodos_test PRIVATE standins_diodos)
