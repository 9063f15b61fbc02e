#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the window's two settings dialogs, in a real X server
# (Xvfb) with the simulated programmer chosen in the settings file: the
# configuration word and ID words of the sample image with code protection
# ticked (its warning shown), and the port and timing settings after
# "Prova" probed the simulator. In the language the program speaks
# (NORVIK_LANG): English pictures end in -en.
#
#   scripts/settings-screenshots.sh [BUILD_DIR] [OUT_DIR]    (defaults: build docs)
#
# Needs xvfb, xdotool, imagemagick and x11-utils; a window manager (openbox) draws the
# title bars when it is installed.
set -euo pipefail

build=${1:-build}
out=${2:-docs}
root=$(cd "$(dirname "$0")/.." && pwd)
norvik="$build/app/norvik"

me=settings-screenshots
if [ "${NORVIK_LANG:-it}" = en ]; then
    sfx=-en; config_title="^Configuration and ID$"; port_title="^Port and timing$"
    image_menu=alt+m; programmer_menu=alt+p; protect=alt+d; probe=alt+t
else
    sfx=; config_title="^Configurazione e ID$"; port_title="^Porta e tempi$"
    image_menu=alt+m; programmer_menu=alt+i; protect=alt+d; probe=alt+r
fi
port_in_settings=1
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"


main=$(window "Velmora")
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

# "Immagine" > "Configurazione e ID...", code protection ticked.
xdotool key --window "$main" "$image_menu"; settle 0.3
xdotool key c
dlg=$(window "$config_title")
settle 1
xdotool key "$protect"; settle 0.5
shot "$dlg" "config$sfx.png"
xdotool key Escape
gone "$config_title"
settle

# "Interfaccia" > "Porta e tempi...", then "Prova" on the simulator in use.
xdotool key --window "$main" "$programmer_menu"; settle 0.3
xdotool key t
dlg=$(window "$port_title")
settle 1
xdotool key "$probe"
settle 2
shot "$dlg" "port$sfx.png"
xdotool key Escape
gone "$port_title"
