# qscr: the Q-415 presentation screen.
add_library(screens_qscr STATIC ${CMAKE_CURRENT_LIST_DIR}/qscr.cpp)
target_link_libraries(screens_qscr PUBLIC kit_runtime)
zolan_program(qscr ${CMAKE_CURRENT_LIST_DIR}/qscr_main.cpp)
target_link_libraries(qscr PRIVATE screens_qscr)
zolan_test(screens_qscr_test ${CMAKE_CURRENT_LIST_DIR}/tests/qscr_test.cpp)
target_link_libraries(screens_qscr_test PRIVATE screens_qscr)
