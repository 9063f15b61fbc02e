#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of a first programming session, in a real X server (Xvfb)
# with the simulated programmer in real time: the Write dialog as it opens
# for the sample, the dialog mid-run, the "Info" box after it, and the main
# window after reading the chip back.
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
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"

window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
shot() {  # window id, file: the window with its frame
    window_shot "$1" "$out/$2"
    echo "dialog-screenshots: $out/$2"
}
settle() { sleep "${1:-0.6}"; }
gone() {  # waits until no visible window has this name
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "dialog-screenshots: '$1' did not close" >&2
    return 1
}

main=$(window "Velmora")
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# "Interfaccia" > "Scrivi...": the menu bar from File, one to the right.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key Return
dlg=$(window "^PIC I/O$")
settle 2  # until every control has been drawn
shot "$dlg" write-dialog.png

# "Auto" off, so that every word is programmed and the run is long enough to
# catch: eight tab stops from "Program EEPROM" to "Auto".
for _ in $(seq 8); do xdotool key Tab; done
xdotool key space; settle 0.2
xdotool key Return
sleep 4
shot "$dlg" write-running.png

info=$(window "^Info$")
settle
shot "$info" write-info.png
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
shot "$main" after-read.png
