# karvon: the KARVON series menu, started by the launcher as karvon.exe; it
# starts the four generators of karvon/.
add_library(standins_karvon STATIC ${CMAKE_CURRENT_LIST_DIR}/karvon.cpp)
target_link_libraries(standins_karvon PUBLIC standins_screen kit_runtime)
zolan_program(karvon ${CMAKE_CURRENT_LIST_DIR}/karvon_main.cpp)
target_link_libraries(karvon PRIVATE standins_karvon)

# The menu with the real generators, headless and in a pseudo-terminal.
zolan_test(standins_karvon_test ${CMAKE_CURRENT_LIST_DIR}/tests/karvon_test.cpp)
target_link_libraries(standins_karvon_test PRIVATE standins_karvon karvon_generator)
add_dependencies(standins_karvon_test karvon karvon5913)
