#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of "Rileva chip" in a real X server (Xvfb), the simulated
# programmer in real time with a PIC16F84A of revision 3 in its socket and
# the sample image open: the Chip submenu with its choice, the box Ctrl+D
# opens, then the main window after it scrolled to the dump's end: its
# status pane tells the chip found, the dump its configuration word. In the language the program
# speaks (NORVIK_LANG): English pictures end in -en.
#
#   scripts/detect-screenshots.sh [BUILD_DIR] [OUT_DIR]    (defaults: build docs)
#
# Needs xvfb, xdotool, imagemagick and x11-utils; a window manager (openbox)
# draws the title bars when it is installed.
set -euo pipefail

build=${1:-build}
out=${2:-docs}
root=$(cd "$(dirname "$0")/.." && pwd)
norvik="$build/app/norvik"

me=detect-screenshots
if [ "${NORVIK_LANG:-it}" = en ]; then sfx=-en; else sfx=; fi
sim_options=part=16f84a,rev=3
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"


main=$(window "blink.hex - Velmora")
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# Interfaccia > Chip, opened from the keyboard: Alt+F, Right, then the
# submenu's access key.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool key --window "$main" alt+f; settle 0.3
xdotool key Right; settle 0.3
xdotool key h; settle
import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 60))+$((X > 20 ? X - 20 : 0))+$((Y > 40 ? Y - 40 : 0))" +repage \
    "$out/chip-menu$sfx.png"
echo "$me: $out/chip-menu$sfx.png"
xdotool key Escape; settle 0.3
xdotool key Escape; settle 0.3
xdotool key Escape; settle 0.3

shortcut "$main" ctrl+d
box=$(window "^Info$")
settle 1
shot "$box" "detect$sfx.png"
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name "^Info$" >/dev/null || break; sleep 0.1; done
# The dump's end: the configuration word in words under its value.
xdotool key --window "$main" ctrl+End
settle
shot "$main" "detect-window$sfx.png"
