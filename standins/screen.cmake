# screen: the opening screen the launcher starts once, and the drawing pieces
# our own outside programs share.
add_library(standins_screen STATIC ${CMAKE_CURRENT_LIST_DIR}/screen.cpp)
target_link_libraries(standins_screen PUBLIC kit_runtime)
zolan_program(screen ${CMAKE_CURRENT_LIST_DIR}/screen_main.cpp)
target_link_libraries(screen PRIVATE standins_screen)
zolan_test(standins_screen_test ${CMAKE_CURRENT_LIST_DIR}/tests/screen_test.cpp)
target_link_libraries(standins_screen_test PRIVATE standins_screen)
