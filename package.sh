#!/usr/bin/env bash
# Builds the Debian package of the suite, build/package/zolan_<version>_<arch>.deb:
# the same set-up and build as run.sh, then CPack (dependencies by dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --build --preset release --target package
ls build/package/*.deb
