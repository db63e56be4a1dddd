# mtpres: the MT-318 presentation screen.
add_library(screens_mtpres STATIC ${CMAKE_CURRENT_LIST_DIR}/mtpres.cpp)
target_link_libraries(screens_mtpres PUBLIC kit_runtime)
zolan_program(mtpres ${CMAKE_CURRENT_LIST_DIR}/mtpres_main.cpp)
target_link_libraries(mtpres PRIVATE screens_mtpres)
zolan_test(screens_mtpres_test ${CMAKE_CURRENT_LIST_DIR}/tests/mtpres_test.cpp)
target_link_libraries(screens_mtpres_test PRIVATE screens_mtpres)
