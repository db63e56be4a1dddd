# Read by cpack as it makes the package: the maintainer from the environment.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
set(CPACK_PACKAGE_CONTACT "${ZOLAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOLAN_MAINTAINER}")
# Every file dated by the release's changelog entry, as ./package.sh dates
# them, unless the caller gave another time: two packages made of one tree
# are then the same, byte for byte.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ZOLAN_SOURCE_DATE_EPOCH}")
endif()
