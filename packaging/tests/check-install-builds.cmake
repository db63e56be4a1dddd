# CPack's install (and so ./package.sh) builds nothing: ./package.sh has
# built what the package holds, in parallel, and the install step would
# otherwise build every test and benchmark of the tree first, one at a
# time. For a Makefile build: its preinstall rule does not ask for `all`.
# Run as: cmake -DBUILD_DIR=<build> -P check-install-builds.cmake
if(NOT EXISTS ${BUILD_DIR}/Makefile)
  message(STATUS "Not a Makefile build: nothing to read")
  return()
endif()
file(STRINGS ${BUILD_DIR}/Makefile rules REGEX "^preinstall:")
if(NOT rules OR rules MATCHES "^preinstall:.* all( |$)")
  message(FATAL_ERROR "Installing builds the whole tree first: ${rules}\n"
                      "(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY in the top CMakeLists.txt)")
endif()
message(STATUS "Installing builds nothing more: ${rules}")
