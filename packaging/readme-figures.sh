#!/usr/bin/env bash
# Writes the package's figures into README.md from the package ./package.sh
# made (or the one given): packaging/readme-figures.cmake says which.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t build/package/*.deb | head -n 1)}
cmake -DDEB="$deb" -DREADME=README.md -DMODE=write -P packaging/readme-figures.cmake
