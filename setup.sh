#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (when missing), then configures and builds the Release build and the suite
# directory build/suite/.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev libvterm-dev libasound2-dev libxml2-dev srecord
          dpkg-dev file groff-base man-db systemd
          console-data zlib1g-dev libboost-dev chromium clang libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Instalando paquetes: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The terminal component of zolan serve's page (and the driver of its browser
# test), from the npm registry as package-lock.json pins them.
web=zolan/serve/web
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.zolan-lock" 2>/dev/null; then
  if ! command -v npm >/dev/null; then
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq npm >/dev/null
  fi
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$web/node_modules/.zolan-lock"
fi

JOBS=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
