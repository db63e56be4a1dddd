#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (when missing), then configures and builds the Release build and the suite
# directory build/suite/. With --package (./package.sh) only what making the
# Debian package needs is installed and built: no test runs there.
set -euo pipefail
cd "$(dirname "$0")"

# What configuring and building the suite and its Debian package needs
# (dpkg-dev and file for the package's dependencies)...
BUILD_PACKAGES=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                libncurses-dev libvterm-dev libasound2-dev libxml2-dev zlib1g-dev libboost-dev
                libssl-dev console-data dpkg-dev file)
# ...and what only the tests use: the EPROM image tools, the manual page
# formatter, systemd-analyze for the service unit, the browser, the fuzzing
# compiler, the package checker, the locale sources a test makes a Latin-1
# locale from, the maker of the Debian system the package is installed,
# upgraded and purged on, the terminal multiplexers the screens are tried
# inside.
TEST_PACKAGES=(srecord groff-base man-db systemd chromium clang libclang-rt-14-dev lintian
               locales debootstrap tmux screen)
PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

for_package=false
if [[ ${1:-} == --package ]]; then
  for_package=true
  PACKAGES=("${BUILD_PACKAGES[@]}")
fi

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
# The package needs the terminal component alone (npm's production
# dependencies); a full install, marked .zolan-lock, holds it too.
web=serve/web
marker=.zolan-lock
npm_omit=()
if $for_package && ! cmp -s "$web/package-lock.json" "$web/node_modules/.zolan-lock" 2>/dev/null; then
  marker=.zolan-lock-production
  npm_omit=(--omit=dev)
fi
if ! cmp -s "$web/package-lock.json" "$web/node_modules/$marker" 2>/dev/null; then
  if ! command -v npm >/dev/null; then
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq npm >/dev/null
  fi
  (cd "$web" && npm ci "${npm_omit[@]}" --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$web/node_modules/$marker"
fi

JOBS=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
if $for_package; then
  cmake --build --preset release -j "$JOBS" --target package_contents
else
  cmake --build --preset release -j "$JOBS"
fi
