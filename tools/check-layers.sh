#!/usr/bin/env bash
# Folders are layers: a file may include its own folder and the folders below it,
# never one above. With one order for all folders no two folders can include each
# other, so no circle can form. The Qt-free code never includes a window (ui/).
# Prints every offending include as file:line and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom first. The firmware is its own program and sits beside the others: it may
# use only what is shared without a heap.
layers=(morse core contest settings softkeyer keyer pool engine session app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

failed=0
report() {
    echo "layers: $1" >&2
    failed=1
}

while IFS= read -r file; do
    own=${file%%/*}
    if [ "$own" = firmware ]; then
        own_rank=-1
    else
        own_rank=${rank[$own]}
    fi
    while IFS=: read -r line target; do
        folder=${target%%/*}
        [ "$folder" = "$target" ] && continue   # a file beside it, no folder named
        if [[ "$target" == */ui/* && "$file" != */ui/* && "$file" != app/main.cpp ]]; then
            # app/main.cpp is the program's entry: it composes the windows.
            report "$file:$line includes \"$target\": code outside ui/ never includes a window"
            continue
        fi
        [ "$folder" = "$own" ] && continue
        if [ -z "${rank[$folder]+set}" ]; then
            [ -e "$folder" ] && [ -d "$folder" ] &&
                report "$file:$line includes \"$target\": folder $folder/ has no place in the layer order (tools/check-layers.sh)"
            continue
        fi
        if [ "$own" = firmware ]; then
            [ "$folder" = morse ] ||
                report "$file:$line includes \"$target\": the firmware may use only morse/"
            continue
        fi
        if [ "${rank[$folder]}" -gt "$own_rank" ]; then
            report "$file:$line includes \"$target\": $folder/ is above $own/ (order, bottom first: ${layers[*]})"
        fi
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(git ls-files --cached --others --exclude-standard -- \
             "${layers[@]/%//}" firmware/ | grep -E '\.(h|hpp|c|cpp|ino)$' || true)

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "layers: every include goes down (${layers[*]})"
