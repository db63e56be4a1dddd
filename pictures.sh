#!/usr/bin/env bash
# Makes the README's pictures of the screens, docs/*.png: the same set-up and
# build as run.sh, then every program of a picture run on the headless
# console with its script of keys.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --build --preset release --target docs_pictures
