#!/usr/bin/env bash
# Builds the suite and runs every test; non-zero exit on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
JOBS=$(nproc 2>/dev/null || echo 2)
ctest --preset release -j "$JOBS" --timeout 120
if [[ "${ZOLAN_SANITIZE_TESTS:-${CI:-}}" != "" ]]; then
  # The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$JOBS"
  ctest --preset sanitize -j "$JOBS" --timeout 300
fi
