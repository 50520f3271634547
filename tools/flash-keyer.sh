#!/usr/bin/env bash
# Puts the keyer's firmware on an Arduino Uno or Nano through its boot loader.
#   tools/flash-keyer.sh [--board uno|nano|nano-old] [--baud N] [--hex FILE] PORT
# PORT is the board's serial device (/dev/ttyACM0, /dev/ttyUSB0, or ttyACM0).
# Without --board or --baud it tries 115200 bit/s (Uno, newer Nano boot loader)
# and then 57600 (older Nano boot loader).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "Usage: tools/flash-keyer.sh [--board uno|nano|nano-old] [--baud N] [--hex FILE] PORT" >&2
  exit 2
}

port="" bauds=() hex=""
while [ $# -gt 0 ]; do
  case "$1" in
    --board)
      [ $# -ge 2 ] || usage
      case "$2" in
        uno|nano) bauds=(115200) ;;
        nano-old) bauds=(57600) ;;
        *) echo "ERROR: unknown board \"$2\" (uno, nano or nano-old)." >&2; exit 2 ;;
      esac
      shift 2 ;;
    --baud)
      [ $# -ge 2 ] || usage
      [[ "$2" =~ ^[0-9]+$ ]] || { echo "ERROR: the baud rate must be a number, not \"$2\"." >&2; exit 2; }
      bauds=("$2"); shift 2 ;;
    --hex)
      [ $# -ge 2 ] || usage
      # Taken from where the user stands, before anything changes folder.
      hex=$(realpath -m -- "$2"); shift 2 ;;
    -h|--help) usage ;;
    -*) echo "ERROR: unknown option \"$1\"." >&2; usage ;;
    *) [ -z "$port" ] || usage; port="$1"; shift ;;
  esac
done
[ -n "$port" ] || usage
[ ${#bauds[@]} -gt 0 ] || bauds=(115200 57600)
case "$port" in /*) ;; *) port="/dev/$port" ;; esac

if ! command -v avrdude >/dev/null 2>&1; then
  echo "ERROR: avrdude is not installed. Install it with: sudo apt-get install avrdude" >&2
  exit 1
fi
if [ ! -e "$port" ]; then
  echo "ERROR: the port $port does not exist. Plug the board in and check its name with: ls /dev/ttyACM* /dev/ttyUSB*" >&2
  exit 1
fi
if [ ! -c "$port" ]; then
  echo "ERROR: $port is not a serial device." >&2
  exit 1
fi
if [ ! -r "$port" ] || [ ! -w "$port" ]; then
  group=$(stat -c %G "$port" 2>/dev/null || echo dialout)
  if [ "$group" = root ]; then
    # Joining root's group would hand out far more than the serial port.
    echo "ERROR: you may not open $port: it belongs to the group \"root\". Let udev give it to the group" >&2
    echo "\"dialout\" with a rule, then join dialout and log out and in again:" >&2
    echo "  echo 'SUBSYSTEM==\"tty\", KERNEL==\"$(basename "$(realpath "$port")")\", GROUP=\"dialout\", MODE=\"0660\"' | sudo tee /etc/udev/rules.d/50-zpt-keyer.rules" >&2
    echo "  sudo udevadm control --reload && sudo udevadm trigger" >&2
    echo "  sudo usermod -aG dialout ${USER:-$(id -un)}" >&2
  elif ! id -nG | tr ' ' '\n' | grep -qx "$group"; then
    echo "ERROR: you may not open $port: your user is not in the group \"$group\". Join it with" >&2
    echo "  sudo usermod -aG $group ${USER:-$(id -un)}" >&2
    echo "then log out and in again." >&2
  else
    echo "ERROR: you may not open $port (no read and write permission)." >&2
  fi
  exit 1
fi
# Busy when another program holds the port for itself: the trainer locks it and
# keeps others out, so opening it without waiting and taking the lock fails.
# This sees other users' programs too, which a look through /proc does not, and
# does not take the far end of a pseudo-terminal for a user of the port.
busy=$(perl -e '
  use Fcntl qw(O_RDWR O_NONBLOCK O_NOCTTY :flock);
  sysopen(my $fh, $ARGV[0], O_RDWR | O_NONBLOCK | O_NOCTTY) or do { print $!{EBUSY} ? "busy" : "open: $!"; exit };
  print flock($fh, LOCK_EX | LOCK_NB) ? "" : "busy";
' "$port")
if [ "$busy" = busy ]; then
  echo "ERROR: $port is busy: another program has it open (the trainer, a serial monitor?). Close it first." >&2
  exit 1
elif [ -n "$busy" ]; then
  echo "ERROR: $port cannot be opened ($busy)." >&2
  exit 1
fi

if [ -z "$hex" ]; then
  # The build decides whether anything changed since the last hex; it only
  # rebuilds what did, so a hex older than its sources is never flashed.
  if ! command -v avr-g++ >/dev/null 2>&1; then
    echo "ERROR: the AVR compiler is not installed. Run tools/setup.sh (or: sudo apt-get install gcc-avr avr-libc)." >&2
    exit 1
  fi
  build="$root/build/firmware"
  echo "Building the firmware (only what changed)..."
  { [ -f "$build/CMakeCache.txt" ] ||
      cmake -S "$root/firmware" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/firmware/cmake/avr-gcc.cmake" >/dev/null; } &&
    cmake --build "$build" >/dev/null || { echo "ERROR: the firmware did not build." >&2; exit 1; }
  hex="$build/zpt-keyer.hex"
fi
if [ ! -f "$hex" ]; then
  echo "ERROR: the firmware file $hex does not exist." >&2
  exit 1
fi

for baud in "${bauds[@]}"; do
  echo "Flashing $hex to $port at $baud bit/s..."
  if avrdude -c arduino -p m328p -P "$port" -b "$baud" -D -U "flash:w:$hex:i"; then
    echo "Done. Connect the trainer to $port at 9600,8,1,None."
    exit 0
  fi
done
echo "ERROR: the board on $port did not answer at ${bauds[*]} bit/s. Check the board, the cable and the" >&2
echo "port; an older Nano needs --board nano-old; press its reset button just before flashing if it still fails." >&2
exit 1
