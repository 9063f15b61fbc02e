#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screenshot of the production window mid-batch, in a real X server
# (Xvfb) with the simulated programmer in real time: the window's own port
# and a second station on a tray of chips, every word written ("Auto"
# off), so that one station waits for its chip's removal while the other
# writes. In the language the program speaks (NORVIK_LANG): the English
# picture ends in -en.
#
#   scripts/production-screenshots.sh [BUILD_DIR] [OUT_DIR]    (defaults: build docs)
#
# Needs xvfb, xdotool, imagemagick and x11-utils; a window manager (openbox) draws the
# title bars when it is installed.
set -euo pipefail

build=${1:-build}
out=${2:-docs}
root=$(cd "$(dirname "$0")/.." && pwd)
norvik="$build/app/norvik"

me=production-screenshots
# The menu item's accelerator, then the window's: add a station, the first number, write only
# what differs, the state file, the log, start.
if [ "${NORVIK_LANG:-it}" = en ]; then
    sfx=-en; title="^Production$"; item=o; add=alt+a; first=alt+f; differ=alt+d; state=alt+s; log=alt+l; start=alt+r
else
    sfx=; title="^Produzione$"; item=d; add=alt+g; first=alt+m; differ=alt+d; state=alt+s; log=alt+r; start=alt+v
fi
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"

field() {  # accelerator, text: the field emptied and typed into
    xdotool key "$1"; settle 0.2
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$2"
}

main=$(window "Velmora")
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# "Interfaccia" > "Produzione...": the menu bar from File, one to the right.
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key "$item"
dlg=$(window "$title")
settle 1

# A second station on a tray of four chips, beside the window's own port.
xdotool key "$add"; settle 0.3
xdotool key ctrl+a BackSpace
xdotool type --delay 5 "sim:tray=$home/tray:4"
xdotool key Return; settle 0.2
field "$first" 1000
xdotool key "$differ"
field "$state" "$home/serial.state"
field "$log" "$home/production.csv"
xdotool key "$start"
# Station 1 has written its one chip and waits for it to be taken out;
# station 2 is on its second.
sleep 26
window_shot "$dlg" "$out/production$sfx.png"
echo "$me: $out/production$sfx.png"
