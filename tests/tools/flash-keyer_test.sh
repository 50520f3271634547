#!/usr/bin/env bash
# tools/flash-keyer.sh against a pseudo-terminal and an avrdude that only notes
# what it was asked: a --hex path relative to where the user stands, and a port
# another program holds.
set -u
source_dir=$1
work=$(mktemp -d)
trap 'kill $socat_pid $holder_pid 2>/dev/null; rm -rf "$work"' EXIT
socat_pid="" holder_pid=""
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/bin"
cat > "$work/bin/avrdude" <<'FAKE'
#!/bin/sh
echo "$@" >> "$AVRDUDE_LOG"
FAKE
chmod +x "$work/bin/avrdude"
export PATH="$work/bin:$PATH" AVRDUDE_LOG="$work/avrdude.log"

socat pty,raw,echo=0,link="$work/port" pty,raw,echo=0,link="$work/far" 2>/dev/null &
socat_pid=$!
for _ in $(seq 50); do [ -e "$work/port" ] && break; sleep 0.1; done
[ -e "$work/port" ] || { echo "FAIL: socat made no pseudo-terminal"; exit 1; }

mkdir "$work/here"
echo ":00000001FF" > "$work/here/keyer.hex"
out=$(cd "$work/here" && "$source_dir/tools/flash-keyer.sh" --hex keyer.hex "$work/port" 2>&1)
[ $? -eq 0 ] || fail "a relative --hex path: $out"
grep -q "flash:w:$work/here/keyer.hex:i" "$AVRDUDE_LOG" 2>/dev/null || fail "avrdude was not given the hex by its full path"

# The trainer locks the port it has open; so does this stand-in.
: > "$AVRDUDE_LOG"
flock -x "$work/port" sleep 30 &
holder_pid=$!
sleep 0.5
out=$(cd "$work/here" && "$source_dir/tools/flash-keyer.sh" --hex keyer.hex "$work/port" 2>&1)
status=$?
[ $status -eq 1 ] || fail "a held port was flashed (status $status)"
echo "$out" | grep -q "ERROR: .* is busy" || fail "no busy message: $out"
[ ! -s "$AVRDUDE_LOG" ] || fail "avrdude ran on a busy port"

out=$("$source_dir/tools/flash-keyer.sh" --hex "$work/here/missing.hex" "$work/far" 2>&1)
echo "$out" | grep -q "ERROR: the firmware file $work/here/missing.hex does not exist" || fail "missing hex: $out"

[ $failures -eq 0 ] && echo "flash-keyer: all cases passed"
exit $failures
