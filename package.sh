#!/usr/bin/env bash
# Builds the Debian package of the suite, build/package/zolan_<version>_<arch>.deb:
# the Release build of run.sh and test.sh, of only what the package holds
# (the target package_contents, in parallel; the tests are not built), and
# only the Debian packages building it needs; then CPack (dependencies by
# dpkg-shlibdeps), whose install builds nothing more. Every file is dated by
# the release's changelog entry (SOURCE_DATE_EPOCH), so that two runs over
# the same tree make the same package. The maintainer comes from DEBFULLNAME
# and DEBEMAIL.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --package
SOURCE_DATE_EPOCH=$(cat build/package-source-date-epoch)
export SOURCE_DATE_EPOCH
cpack -G DEB --config build/CPackConfig.cmake >/dev/null
ls build/package/*.deb
cmake -P packaging/debian/maintainer.cmake
