#!/usr/bin/env bash
# Builds the suite and starts the launcher in the suite directory.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cd build/suite
exec ./voxmar
