# inverse: the MT-318 menu's "Cálculo de Frecuencia", board diodes back to
# frequencies. Its arithmetic is the family's mt318_calc; the MT-318 screen
# pieces draw its screens.
add_library(standins_inverse STATIC ${CMAKE_CURRENT_LIST_DIR}/inverse.cpp)
target_link_libraries(standins_inverse PUBLIC mt318_calc PRIVATE mt318_programs kit_runtime)
zolan_program(inverse ${CMAKE_CURRENT_LIST_DIR}/inverse_main.cpp)
target_link_libraries(inverse PRIVATE standins_inverse)
zolan_test(standins_inverse_test ${CMAKE_CURRENT_LIST_DIR}/tests/inverse_test.cpp)
target_link_libraries(standins_inverse_test PRIVATE standins_inverse mt318_programs)
