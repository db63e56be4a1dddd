#!/usr/bin/env bash
# Builds the Debian package of the suite, build/package/zolan_<version>_<arch>.deb:
# the Release build of run.sh and test.sh (only what the package holds, and
# only the Debian packages building it needs), then CPack (dependencies by
# dpkg-shlibdeps). The maintainer comes from DEBFULLNAME and DEBEMAIL.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --package
cpack -G DEB --config build/CPackConfig.cmake >/dev/null
ls build/package/*.deb
cmake -P packaging/debian/maintainer.cmake
