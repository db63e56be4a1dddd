# The package's figures in README.md, made from a built package and never
# typed: the lines between the two marks below are this script's. With
# MODE=write it writes them (packaging/readme-figures.sh); with MODE=check
# it fails when the README's lines are not what the package says
# (the test Package.ReadmeFigures).
# Run as: cmake -DDEB=<package.deb> -DREADME=<README.md> -DMODE=write|check -P readme-figures.cmake
cmake_minimum_required(VERSION 3.25)
set(begin "<!-- package figures: packaging/readme-figures.sh writes these lines -->\n")
set(end "<!-- end of package figures -->\n")
execute_process(COMMAND dpkg-deb -f ${DEB} Installed-Size Version OUTPUT_VARIABLE fields
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "Installed-Size: ([0-9]+)" _ "${fields}")
set(installed_kib ${CMAKE_MATCH_1})
string(REGEX MATCH "Version: ([^\n]+)" _ "${fields}")
set(version ${CMAKE_MATCH_1})
file(SIZE ${DEB} deb_bytes)
# Tenths of a megabyte (10^6 bytes), rounded.
math(EXPR tenths "(${deb_bytes} + 50000) / 100000")
math(EXPR whole "${tenths} / 10")
math(EXPR tenth "${tenths} % 10")
# Thousands apart with a thin blank, as the README writes figures.
string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])$" "\\1 \\2" installed_text "${installed_kib}")
string(CONCAT block
    "- Installed size of ${version}: ${installed_text} KiB (Installed-Size, at most 9 765 KiB,\n"
    "  10 MB); the .deb itself is ${whole}.${tenth} MB.\n")

file(READ ${README} readme)
string(FIND "${readme}" "${begin}" at_begin)
string(FIND "${readme}" "${end}" at_end)
if(at_begin EQUAL -1 OR at_end EQUAL -1 OR at_end LESS at_begin)
  message(FATAL_ERROR "${README}: the marks of the package figures are missing:\n${begin}${end}")
endif()
string(LENGTH "${begin}" begin_length)
math(EXPR from "${at_begin} + ${begin_length}")
math(EXPR length "${at_end} - ${from}")
string(SUBSTRING "${readme}" ${from} ${length} written)
if(MODE STREQUAL "write")
  string(SUBSTRING "${readme}" 0 ${from} head)
  string(SUBSTRING "${readme}" ${at_end} -1 tail)
  file(WRITE ${README} "${head}${block}${tail}")
  message(STATUS "${README}:\n${block}")
elseif(NOT written STREQUAL block)
  message(FATAL_ERROR "${README} gives the package's figures as\n${written}\nbut the package "
                      "built now is\n${block}\nMake the package and run packaging/readme-figures.sh")
else()
  message(STATUS "README: the package's figures are the package's")
endif()
