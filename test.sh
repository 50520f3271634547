#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test,
# then builds again with AddressSanitizer + UBSan and runs every test once more.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh test

jobs=$(nproc 2>/dev/null || echo 2)

echo "== Layers (no folder includes one above it) =="
./tools/check-layers.sh

echo "== Build (warnings are errors) =="
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
echo "== Tests =="
ctest --preset dev -j "$jobs"

echo "== Build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
echo "== Tests under the sanitizers =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs"

echo "== Short fuzz runs (a few seconds per target) =="
./tools/fuzz.sh 3
