# Read by cpack as it makes the package: the maintainer from the environment.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
set(CPACK_PACKAGE_CONTACT "${ZOLAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOLAN_MAINTAINER}")
