# menu: the LX-27 choices, started by lx-27 as menu.exe in every pass of its
# loop.
add_library(standins_menu STATIC ${CMAKE_CURRENT_LIST_DIR}/menu_standin.cpp)
target_link_libraries(standins_menu PUBLIC kit_runtime)

zolan_program(lx27_menu_standin ${CMAKE_CURRENT_LIST_DIR}/menu_main.cpp)
target_link_libraries(lx27_menu_standin PRIVATE standins_menu)
set_target_properties(lx27_menu_standin PROPERTIES OUTPUT_NAME menu)
