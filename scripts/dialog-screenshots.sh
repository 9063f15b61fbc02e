#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of a first programming session, in a real X server (Xvfb)
# with the simulated programmer in real time: the Write dialog as it opens
# for the sample, the dialog mid-run, the box after Esc stopped it, the
# "Info" box after a complete run, the main window after reading the chip
# back, the erase dialog with its question and its "Info" box, and the "Errore" box of a write with no programmer on the port. In
# the language the program speaks (NORVIK_LANG): English pictures end in -en.
#
#   scripts/dialog-screenshots.sh [BUILD_DIR] [OUT_DIR]    (defaults: build docs)
#
# Needs xvfb, xdotool, imagemagick and x11-utils; a window manager (openbox) draws the
# title bars when it is installed.
set -euo pipefail

build=${1:-build}
out=${2:-docs}
root=$(cd "$(dirname "$0")/.." && pwd)
norvik="$build/app/norvik"

me=dialog-screenshots
if [ "${NORVIK_LANG:-it}" = en ]; then
    sfx=-en; stopped_title="^Stopped$"; error_title="^Error$"
    erase_title="^Erase Memory$"; caution_title="^Caution$"
else
    sfx=; stopped_title="^Interrotto$"; error_title="^Errore$"
    erase_title="^Cancella Memoria$"; caution_title="^Attenzione$"
fi
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"


main=$(window "Velmora")
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# "Interfaccia" > "Scrivi...": the menu bar from File, one to the right.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Return
dlg=$(window "^PIC I/O$")
settle 2  # until every control has been drawn
shot "$dlg" "write-dialog$sfx.png"

# "Auto" off, so that every word is programmed and the run is long enough to
# catch: eight tab stops from "Program EEPROM" to "Auto".
for _ in $(seq 8); do xdotool key Tab; done
xdotool key space; settle 0.2
xdotool key Return
sleep 4
shot "$dlg" "write-running$sfx.png"

# Esc stops the run at the next word: the box says how far it got.
xdotool key Escape
stopped=$(window "$stopped_title")
settle
shot "$stopped" "write-stopped$sfx.png"
xdotool key Return
gone "$stopped_title"
settle

# The write again, "Auto" on: the words already written are left, the rest
# programmed, and the "Info" box follows.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Return
window "^PIC I/O$" >/dev/null
settle
xdotool key Return
info=$(window "^Info$")
settle
shot "$info" "write-info$sfx.png"
xdotool key Return
gone "^Info$"
settle

# "Interfaccia" > "Leggi...", then "Go!" at once: the chip read into the image.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Down Return
window "^PIC I/O$" >/dev/null
settle
xdotool key Return
gone "^PIC I/O$"
settle 1
shot "$main" "after-read$sfx.png"

# "Interfaccia" > "Cancella..." (after "Verifica..." and "Controllo
# vuoto..."): the EEPROM checked, the question (No is the default:
# Shift+Tab reaches Yes), then the "Info" box with what the read back found.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Down Down Down Down Return
erase=$(window "$erase_title")
settle
xdotool key Tab space; settle 0.2
shot "$erase" "erase-dialog$sfx.png"
xdotool key Return
question=$(window "$caution_title")
settle
shot "$question" "erase-question$sfx.png"
xdotool key shift+Tab; settle 0.2
xdotool key space
info=$(window "^Info$")
settle
shot "$info" "erase-info$sfx.png"
xdotool key Return
gone "^Info$"
settle

# No programmer on the port: the write's "Errore" box names it and what to do.
NORVIK_PORT=sim:noprogrammer "$norvik" "$root/examples/blink.hex" >/dev/null 2>&1 &
pids+=($!)
settle 2
# The first window's title has its asterisk now (the read changed the image).
second=$(window "^blink.hex - Velmora$")
xdotool windowactivate --sync "$second" 2>/dev/null || true
xdotool key --window "$second" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Return
window "^PIC I/O$" >/dev/null
settle
xdotool key Return
error=$(window "$error_title")
settle
shot "$error" "write-error$sfx.png"
xdotool key Return
