#!/usr/bin/env bash
# Puts "ZPT Simulator" into the desktop's application menu for the current user,
# pointing at a program folder. Nothing outside ~/.local/share/applications is
# touched, and only when the user runs this.
#
#   install-desktop-entry.sh [PROGRAM_FOLDER]      add or refresh the menu entry
#   install-desktop-entry.sh --remove              take the menu entry away
#   install-desktop-entry.sh --output FILE [PROGRAM_FOLDER]
#                                                  only write the entry to FILE
#
# Without PROGRAM_FOLDER: the folder this script lies in when it holds the
# program (the installed copy), else dist/ZPT-Simulator beside the sources.
set -euo pipefail

entry_name="zpt-simulator.desktop"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"

output=""
case "${1:-}" in
  --remove)
    rm -f "$apps/$entry_name"
    echo "Removed $apps/$entry_name"
    exit 0
    ;;
  --output)
    [ $# -ge 2 ] || { echo "ERROR: --output needs a file name" >&2; exit 2; }
    output="$2"
    shift 2
    ;;
esac

here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -ge 1 ]; then
  folder="$1"
elif [ -x "$here/ZPT-Simulator" ]; then
  folder="$here"
else
  folder="$here/../dist/ZPT-Simulator"
fi
if ! folder="$(cd "$folder" 2>/dev/null && pwd)"; then
  echo "ERROR: the program folder ${1:-$here/../dist/ZPT-Simulator} does not exist (build it with ./run.sh)" >&2
  exit 1
fi
if [ ! -x "$folder/ZPT-Simulator" ]; then
  echo "ERROR: there is no ZPT-Simulator program in $folder" >&2
  exit 1
fi
# A desktop entry is line based: a path with a line break or other control
# character cannot be written into it safely.
if [[ "$folder" =~ [[:cntrl:]] ]]; then
  echo "ERROR: the path of the program folder holds a control character: move the folder" >&2
  exit 1
fi

# Plain string values only escape the backslash.
string_value() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
# Exec takes the program as one quoted argument: inside the quotes " ` $ and \
# are escaped with a backslash, then the value is escaped as a string, and a
# literal % is doubled because % starts a field code.
exec_value() {
  local quoted
  quoted="$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/`/\\`/g' -e 's/\$/\\$/g')"
  printf '"%s"' "$quoted" | sed -e 's/\\/\\\\/g' -e 's/%/%%/g'
}

write_entry() {
  cat <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=ZPT Simulator
GenericName=CW Contest Trainer
Comment=Practise Morse-code contest operating against simulated callers
Exec=$(exec_value "$folder/ZPT-Simulator")
Path=$(string_value "$folder")
Icon=$(string_value "$folder/ZPT-Simulator.svg")
Terminal=false
Categories=Network;HamRadio;
Keywords=Morse;CW;contest;amateur radio;ham;trainer;
StartupNotify=true
ENTRY
}

if [ -n "$output" ]; then
  write_entry > "$output"
  exit 0
fi

mkdir -p "$apps"
tmp="$(mktemp "$apps/.zpt-simulator.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
write_entry > "$tmp"
chmod 644 "$tmp"
mv "$tmp" "$apps/$entry_name"
trap - EXIT
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
echo "Added $apps/$entry_name for the program in $folder"
