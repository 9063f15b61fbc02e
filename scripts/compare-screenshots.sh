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
else
    sfx=; error_title="^Errore$"; verify_title="^Verifica$"; blank_title="^Controllo vuoto$"
fi
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"

window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
# The compare window, once the dialog of the same name has gone: the
# newest visible window of that name.
newest() { settle 1; xdotool search --sync --onlyvisible --name "$1" | tail -1; }
shot() {  # window id, file: the window with its frame
    window_shot "$1" "$out/$2"
    echo "$me: $out/$2"
}
settle() { sleep "${1:-0.6}"; }
gone() {  # waits until no visible window has this name
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "$me: '$1' did not close" >&2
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
main=$(xdotool search --sync --onlyvisible --name "^blink.hex - Velmora$" | tail -1)
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# "Verifica..." (Ctrl+E), "Go!": the box says how many words differ, the
# window lists them.
xdotool key --window "$main" ctrl+e
dlg=$(window "$verify_title")
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
settle
xdotool key Return
error=$(window "$error_title")
settle
xdotool key Return
gone "$error_title"
list=$(newest "$verify_title")
xdotool windowactivate --sync "$list" 2>/dev/null || true
settle 1
shot "$list" "verify$sfx.png"

# Enter on the first row: the dump scrolls to its word and marks it.
xdotool key Tab; settle 0.2
xdotool key Down Up Return; settle 1
shot "$main" "verify-dump$sfx.png"
xdotool windowactivate --sync "$list" 2>/dev/null || true
xdotool key Escape
gone "$verify_title"
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle

# "Controllo vuoto..." (Ctrl+B), "Go!": every word the chip holds.
xdotool key --window "$main" ctrl+b
dlg=$(window "$blank_title")
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
settle
# A click on the dialog's blank corner gives it the keyboard.
xdotool mousemove --window "$dlg" 4 4 click 1; settle 0.3
xdotool key Return
error=$(window "$error_title")
settle
xdotool key Return
gone "$error_title"
list=$(newest "$blank_title")
xdotool windowactivate --sync "$list" 2>/dev/null || true
settle 1
shot "$list" "blank$sfx.png"
