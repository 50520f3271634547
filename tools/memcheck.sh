#!/usr/bin/env bash
# Runs the whole-program tests with the trainer and the software keyer under
# valgrind's memcheck (the dev build, no sanitizers): two one-minute sessions
# worked by key presses, the log saved and the program closed with File > Exit.
# Any invalid read or write, use of an uninitialised value, or block the program
# lost makes that program end with status 99 and its test fail. valgrind's
# reports are kept in build/dev/memcheck/, one per process, and summed up at the
# end. Takes a few minutes; the machine's other work slows it.
#
#   tools/memcheck.sh [--gtest_filter=...]
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)" --target zpt_e2e_tests
reports=$PWD/build/dev/memcheck
rm -rf "$reports"
mkdir -p "$reports"
status=0
ZPT_E2E_VALGRIND=1 ZPT_E2E_VALGRIND_LOGS="$reports" build/dev/tests/zpt_e2e_tests "$@" || status=$?

echo "== valgrind's summaries (build/dev/memcheck/) =="
for report in "$reports"/*.txt; do
  [ -e "$report" ] || continue
  echo "-- $(basename "$report")"
  grep -E "Process terminating|ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|suppressed:" "$report" |
    sed 's/^==[0-9]*== */   /'
done
exit $status
