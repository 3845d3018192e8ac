#!/usr/bin/env bash
# The arm64 tests' fixture: the arm64 runtime (qemu, arm64 Mesa and the package's
# libraries), the package that scripts/package arm64 builds into DIR (kept while
# the source stays the same) with its program unpacked in DIR/root, and the GL
# probe that the arm64 preset cross-builds.
# arm64-setup.sh DIR
set -euo pipefail
out=$1
mkdir -p "$out/tmp"
cd "$(dirname "$0")/../.."
source scripts/setup-common.sh
source scripts/package-arm64.sh

arm64_runtime
scripts/package arm64 --output "$out"
rm -rf "$out/root"
dpkg-deb -x "$out/quelvane_$(dpkg-parsechangelog -S Version)_arm64.deb" "$out/root"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$(nproc)" >/dev/null
