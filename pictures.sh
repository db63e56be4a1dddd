#!/usr/bin/env bash
# Makes the README's pictures of the screens, docs/*.png: the same set-up and
# build as run.sh, then every program of a picture run on the headless
# console with its script of keys, and the pictures of zolan serve's page
# taken by the browser tests (headless Chromium, a desktop and a tablet).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --build --preset release --target docs_pictures
ZOLAN_PICTURES="$PWD/docs" ctest --preset release -R '^Browser\.' --output-on-failure
