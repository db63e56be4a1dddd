#!/usr/bin/env bash
# Builds the suite and starts the launcher in the suite directory.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cd build/suite
if [[ -x ./voxmar ]]; then
  exec ./voxmar
else
  echo "Suite construida en build/suite; el lanzador voxmar todavía no existe."
fi
