#!/usr/bin/env bash
# Builds the Debian package and checks it:
#
#   tools/check-package.sh             build build/package/zpt-simulator_*.deb, then run
#                                      lintian, desktop-file-validate and appstreamcli on it
#   tools/check-package.sh --install   and also install it with apt (root or sudo), start
#                                      the trainer as a normal user (a user "zpt-check" is
#                                      made for it when missing) and check that its first
#                                      start makes the user's data folder; the package
#                                      stays installed
#
# It builds a whole release of its own (several minutes on two cores), so it is
# not part of ./test.sh. The check tools are installed by tools/setup.sh package.
set -euo pipefail
cd "$(dirname "$0")/.."

install=false
case "${1:-}" in
  "") ;;
  --install) install=true ;;
  *) echo "ERROR: unknown option \"$1\" (only --install)" >&2; exit 2 ;;
esac

./tools/setup.sh package

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DZPT_INSTALL_LAYOUT=system -DZPT_BUILD_TESTS=OFF -DZPT_BUILD_FIRMWARE=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
rm -f "$build"/zpt-simulator_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/zpt-simulator_*.deb)
echo "== Built $deb"

failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "== $what: passed"
  else
    echo "== $what: FAILED" >&2
    failed=1
  fi
}

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
check "desktop-file-validate" desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$unpacked"/usr/share/metainfo/*.metainfo.xml
check "lintian" lintian --fail-on error,warning --display-info "$deb"
# The program looks for the Statistics window's module in the library folder's
# zpt-simulator/ beside bin/.
check "the Statistics module beside the program" \
  test -n "$(find "$unpacked"/usr/lib -path '*/zpt-simulator/zpt-statistics.so' -print -quit)"

if $install; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
  user=zpt-check
  if ! id "$user" >/dev/null 2>&1; then
    "${sudo[@]}" useradd --create-home --shell /bin/bash "$user"
  fi
  home=$(getent passwd "$user" | cut -d: -f6)
  "${sudo[@]}" rm -rf "$home/.local/share/ZPT-Simulator"
  as_user=("${sudo[@]}" setpriv --reuid="$user" --regid="$user" --init-groups --reset-env --)
  check "--version as $user" "${as_user[@]}" /usr/bin/ZPT-Simulator --version
  # The first start, without a display: the folder is made and filled, then the
  # trainer is asked to end.
  "${as_user[@]}" env QT_QPA_PLATFORM=offscreen /usr/bin/ZPT-Simulator >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    "${sudo[@]}" test -d "$home/.local/share/ZPT-Simulator/ZPT-Simulator-Logs/ZPT-Logs" && break
    sleep 0.2
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  check "first start makes the user's data folder" \
    "${sudo[@]}" test -f "$home/.local/share/ZPT-Simulator/ARRL-DX-Powers.txt" -a \
                      -d "$home/.local/share/ZPT-Simulator/ZPT-Simulator-Logs/ZPT-Logs"
  check "the data folder belongs to $user" \
    test "$("${sudo[@]}" stat -c %U "$home/.local/share/ZPT-Simulator")" = "$user"
fi
exit $failed
