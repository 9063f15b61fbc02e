#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the compares, in a real X server (Xvfb) with the simulated
# programmer: "Verifica..." of the sample against a chip that holds it with
# three words changed (the compare window), the dump after Enter on the
# first difference, and "Controllo vuoto..." of the same chip (the words
# that are not erased). In the language the program speaks (NORVIK_LANG):
# English pictures end in -en.
#
#   scripts/compare-screenshots.sh [BUILD_DIR] [OUT_DIR]    (defaults: build docs)
#
# Needs xvfb, xdotool, imagemagick and x11-utils; a window manager (openbox)
# draws the title bars when it is installed.
set -euo pipefail

build=${1:-build}
out=${2:-docs}
root=$(cd "$(dirname "$0")/.." && pwd)
norvik="$build/app/norvik"
cli="$build/cli/norvik-cli"

me=compare-screenshots
if [ "${NORVIK_LANG:-it}" = en ]; then
    sfx=-en; error_title="^Error$"; verify_title="^Verify$"; blank_title="^Blank check$"
    differences_title="^Verify: differences$"; written_title="^Blank check: words written$"
else
    sfx=; error_title="^Errore$"; verify_title="^Verifica$"; blank_title="^Controllo vuoto$"
    differences_title="^Verifica: differenze$"; written_title="^Controllo vuoto: word scritte$"
fi
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"

# The first visible window named so, once there is one; a search that
# meets a window going away is tried again.
window() {  # name [xdotool search options]
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible "${@:2}" --name "$1" 2>/dev/null | head -1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "$me: no window '$1'" >&2
    return 1
}

# The chip: the sample written, then program words 3 and 5 and EEPROM byte
# 2 programmed otherwise (word 4 as the sample has it).
chip=$home/compare-chip.hex
changed=$home/changed.hex
python3 - "$changed" <<'PY'
import sys
def line(address, data):
    record = [len(data), address >> 8, address & 0xFF, 0] + data
    return ":" + "".join("%02X" % b for b in record) + "%02X" % (-sum(record) & 0xFF)
with open(sys.argv[1], "w") as f:
    f.write(line(0x0006, [0x86, 0x14, 0x09, 0x20, 0x86, 0x10]) + "\n")  # words 3-5: 1486 2009 1086
    f.write(line(0x4204, [0x00, 0x00]) + "\n")                          # EEPROM byte 2: 00
    f.write(":00000001FF\n")
PY
NORVIK_PORT="sim:chip=$chip" "$cli" -q write "$root/examples/blink.hex"
NORVIK_PORT="sim:chip=$chip" "$cli" -q write "$changed" --program 3-5 --data 2-2

# A window of its own on that chip, the sample open.
NORVIK_PORT="sim:chip=$chip" "$norvik" "$root/examples/blink.hex" >/dev/null 2>&1 &
pids+=($!)
settle 2
main=$(window "^blink.hex - Velmora$" --all --pid "$!")
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# "Interfaccia" > "Verifica...", "Go!": the box says how many words differ,
# the window lists them.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Down Down Return
dlg=$(window "$verify_title")
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
settle
xdotool key Return
error=$(window "$error_title")
settle
xdotool key Return
gone "$error_title"
list=$(window "$differences_title")
xdotool windowactivate --sync "$list" 2>/dev/null || true
settle 1
shot "$list" "verify$sfx.png"

# Enter on the first row: the dump scrolls to its word and marks it.
xdotool key Tab; settle 0.2
xdotool key Down Up Return; settle 1
shot "$main" "verify-dump$sfx.png"
xdotool windowactivate --sync "$list" 2>/dev/null || true
xdotool key Escape
gone "$differences_title"
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle

# "Interfaccia" > "Controllo vuoto...", "Go!": every word the chip holds.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Down Down Down Return
dlg=$(window "$blank_title")
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
settle
xdotool key Return
error=$(window "$error_title")
settle
xdotool key Return
gone "$error_title"
list=$(window "$written_title")
xdotool windowactivate --sync "$list" 2>/dev/null || true
settle 1
shot "$list" "blank$sfx.png"
