#!/usr/bin/env bash
# Installs what is missing, builds the trainer, assembles the program folder
# dist/ZPT-Simulator and starts it. Settings and logs made there survive a rebuild.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
cmake --install build/release --prefix dist/ZPT-Simulator >/dev/null
exec ./dist/ZPT-Simulator/ZPT-Simulator "$@"
