#!/usr/bin/env bash
# The arm64 tests' fixture: the arm64 runtime (qemu, arm64 Mesa and the package's
# libraries), the package that scripts/package arm64 builds into DIR (kept while
# the source stays the same), and the GL probe cross-built for arm64 beside it.
# arm64-setup.sh DIR PROBE_SOURCE
set -euo pipefail
out=$1
mkdir -p "$out/tmp"
probe=$2
cd "$(dirname "$0")/../.."
source scripts/setup-common.sh
source scripts/package-arm64.sh

arm64_runtime
scripts/package arm64 --output "$out"
if [ ! -x "$out/quelvane_gl_strings" ] || [ "$probe" -nt "$out/quelvane_gl_strings" ]; then
    aarch64-linux-gnu-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror \
        -o "$out/quelvane_gl_strings" "$probe" -lglut -lGL
fi
