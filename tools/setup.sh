#!/usr/bin/env bash
# Installs the Debian packages that are missing, in sets:
#
#   tools/setup.sh            what building and running the trainer need (./run.sh)
#   tools/setup.sh test       that, and the test tools (./test.sh)
#   tools/setup.sh package    that, and the checks of the Debian package
#
# Every name exists on Debian 12 and on Ubuntu 24.04. Before building, the
# versions of CMake and Qt are checked: apt on an older release installs them
# but they are too old, and that is said at once.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running: the compiler and build tools, Qt, SQLite, PortAudio
# (loaded when the software keyer first sounds), liquid-dsp and CLI11.
run_packages=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev
  libsqlite3-dev portaudio19-dev libportaudio2 libliquid-dev libcli11-dev
  fonts-dejavu-core
)
# Where the releases name a package differently. Qt Charts needs Qt's OpenGL
# development files: Debian 12 ships them on their own, later releases (Ubuntu
# 24.04 among them) inside qt6-base-dev, where the old name no longer exists.
release=unknown
if [ -r /etc/os-release ]; then
  release=$(. /etc/os-release && echo "${ID:-unknown}-${VERSION_ID:-}")
fi
case "$release" in
  debian-12) run_packages+=(libqt6opengl6-dev) ;;
esac
# The tests: GoogleTest, the benchmarks, the pseudo-terminal and display tools,
# valgrind, clang with its sanitizer runtime for the fuzz targets, the AVR
# toolchain and simulator for the keyer's firmware, and ccache for fast rebuilds.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev ccache
  socat libcap2-bin xvfb xdotool x11-utils openbox valgrind
  clang libclang-rt-dev
  gcc-avr avr-libc binutils-avr simavr libsimavr-dev avrdude
)
# The Debian package's build and checks.
package_packages=(dpkg-dev fakeroot file lintian desktop-file-utils appstream)

packages=("${run_packages[@]}")
case "${1:-run}" in
  run) ;;
  test) packages+=("${test_packages[@]}") ;;
  package) packages+=("${package_packages[@]}") ;;
  *) echo "ERROR: unknown set \"$1\" (run, test or package)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  else
    if ! command -v sudo >/dev/null 2>&1; then
      echo "ERROR: these packages are missing and sudo is not available: ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "ERROR: the packages could not be installed. The trainer builds on Debian 12 or newer" >&2
    echo "and Ubuntu 24.04 or newer (CMake 3.25 and Qt 6.4 at least)." >&2
    case "$release" in
      ubuntu-*) echo "On Ubuntu several of them are in \"universe\": sudo add-apt-repository universe" >&2 ;;
    esac
    exit 1
  fi
fi

# The same minimums as CMakeLists.txt, said before a build starts.
version_at_least() { [ "$(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n 1)" = "$2" ]; }
cmake_version=$(cmake --version | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
if ! version_at_least "$cmake_version" 3.25; then
  echo "ERROR: CMake $cmake_version is too old: the build needs 3.25 or newer (Debian 12, Ubuntu 24.04)." >&2
  exit 1
fi
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed 's/^[0-9]*://; s/[-+~].*//')
if [ -n "$qt_version" ] && ! version_at_least "$qt_version" 6.4; then
  echo "ERROR: Qt $qt_version is too old: the build needs Qt 6.4 or newer (Debian 12, Ubuntu 24.04)." >&2
  exit 1
fi
