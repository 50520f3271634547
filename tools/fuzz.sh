#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target, one after the other.
#
#   tools/fuzz.sh [seconds-per-target] [target ...]
#
# seconds-per-target defaults to 1800 (0: no time limit); the targets default to
# all of them, named without "_fuzz" (settings, judge, ...). ZPT_FUZZ_RUNS=N also
# stops each target after N executions. A run starts from the seed corpus in
# fuzz/corpus/<target>/ and grows its own in build/fuzz/corpus/<target>/, so the
# repository is never written. A finding is saved in build/fuzz/findings/<target>/
# and makes the script fail. The timeout is generous because a starved process
# on a shared machine can stall for seconds; any real input takes milliseconds.
# The machine is shared: run long runs under nice.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-1800}
[ $# -gt 0 ] && shift

# The clang that is there: $ZPT_FUZZ_CXX when set, else clang++, else the newest
# clang++-NN; its fuzzer runtime must be installed beside it.
cxx=${ZPT_FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  if command -v clang++ >/dev/null 2>&1; then
    cxx=clang++
  else
    cxx=$(compgen -c clang++- | grep -E '^clang\+\+-[0-9]+$' | sort -t- -k2 -n | tail -n 1 || true)
  fi
fi
if [ -z "$cxx" ] || ! command -v "$cxx" >/dev/null 2>&1; then
  echo "ERROR: no clang++ found for the fuzz targets (tools/setup.sh test installs clang)" >&2
  exit 1
fi
runtime=$("$cxx" -print-runtime-dir 2>/dev/null || true)
if ! compgen -G "$runtime/libclang_rt.fuzzer*" >/dev/null; then
  major=$("$cxx" -dumpversion | cut -d. -f1)
  echo "ERROR: $cxx has no libFuzzer runtime in ${runtime:-its runtime folder}: install libclang-rt-$major-dev" \
       "(or libclang-rt-dev for the default clang)" >&2
  exit 1
fi

cmake --preset fuzz -DCMAKE_CXX_COMPILER="$(command -v "$cxx")" >/dev/null
cmake --build --preset fuzz -j2 >/dev/null

bin=build/fuzz/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

# A smaller quarantine than AddressSanitizer's 256 MB (freed memory is still held
# back for far longer than one input's run) and shorter allocation stacks in its
# reports, with no fill of fresh allocations, make the runs about half again as
# fast.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=10:max_malloc_fill_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

limits=(-timeout=60 -rss_limit_mb=2048 -print_final_stats=1)
[ "$seconds" != 0 ] && limits+=(-max_total_time="$seconds")
[ -n "${ZPT_FUZZ_RUNS:-}" ] && limits+=(-runs="$ZPT_FUZZ_RUNS")

failed=0
printf '%-12s %14s %10s  %s\n' target executions seconds result
for name in "${targets[@]}"; do
  program="$bin/${name}_fuzz"
  if [ ! -x "$program" ]; then
    echo "ERROR: no fuzz target \"$name\"" >&2
    failed=1
    continue
  fi
  corpus=build/fuzz/corpus/$name
  findings=build/fuzz/findings/$name
  log=build/fuzz/logs/$name.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  start=$(date +%s)
  result=clean
  if ! "$program" "${limits[@]}" -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1; then
    result="FINDING (see $log and $findings/)"
    failed=1
  fi
  elapsed=$(( $(date +%s) - start ))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-12s %14s %10s  %s\n' "$name" "${executions:-?}" "$elapsed" "$result"
  if [ "$result" != clean ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 5 >&2 || true
  fi
done
exit $failed
