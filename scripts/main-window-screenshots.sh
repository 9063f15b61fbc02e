#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the main window in a real X server (Xvfb), the simulated
# programmer in real time and the sample image open: the window, each menu
# (with the highlighted item's prompt in the status bar), the About box, and
# the "Errore" box of a start without port access.
#
#   scripts/main-window-screenshots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build build/screenshots)
#
# The main window's picture is also copied to docs/main-window.png for the
# README (docs/main-window-en.png with NORVIK_LANG=en). Needs xvfb, xdotool,
# imagemagick and x11-utils; a window manager (openbox)
# draws the title bars when it is installed.
set -euo pipefail

build=${1:-build}
out=${2:-$build/screenshots}
root=$(cd "$(dirname "$0")/.." && pwd)
norvik="$build/app/norvik"

me=main-window-screenshots
# shellcheck source=scripts/xvfb-session.sh
source "$root/scripts/xvfb-session.sh"
mkdir -p "$root/docs"

# The windows' titles in the language the program speaks (NORVIK_LANG).
if [ "${NORVIK_LANG:-it}" = en ]; then
    about_title="About Norvik"; error_title="^Error$"; readme_picture=main-window-en.png
else
    about_title="Informazioni su Norvik"; error_title="^Errore$"; readme_picture=main-window.png
fi
main=$(xdotool search --sync --onlyvisible --name "blink.hex - Velmora" | head -1)
xdotool windowactivate --sync "$main" 2>/dev/null || true
settle 1

frame_shot() {  # the main window with its frame
    window_shot "$main" "$out/$1"
    echo "main-window-screenshots: $out/$1"
}
screen_shot() {  # the screen's top left, where the window and its menus are
    import -window root -crop "$1" +repage "$out/$2"
    echo "main-window-screenshots: $out/$2"
}

frame_shot main-window.png
cp "$out/main-window.png" "$root/docs/$readme_picture"

# The menus, opened from the keyboard: Alt+F, then Right to the next one;
# Down highlights the first item, whose prompt the status bar shows.
geometry=$(xdotool getwindowgeometry --shell "$main")
eval "$geometry"
crop="$((WIDTH + 40))x$((HEIGHT + 60))+$((X > 20 ? X - 20 : 0))+$((Y > 40 ? Y - 40 : 0))"
xdotool key --window "$main" alt+f
settle
xdotool key Down
settle
screen_shot "$crop" menu-file.png
for name in interfaccia immagine visualizza about; do
    xdotool key Right
    settle 0.3
    xdotool key Down
    settle
    screen_shot "$crop" "menu-$name.png"
done

# The About box from its menu item.
xdotool key Return
about=$(xdotool search --sync --onlyvisible --name "$about_title" | head -1)
settle
window_shot "$about" "$out/about.png"
echo "main-window-screenshots: $out/about.png"
xdotool key Escape
settle

# The close box ends the first run (the sample is unchanged: no question).
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key alt+F4
for _ in $(seq 50); do xdotool search --onlyvisible --name "blink.hex - Velmora" >/dev/null || break; sleep 0.1; done

# Without port access: the "Errore" box over the main window, which stays.
NORVIK_PORT=/nonexistent/parport0 "$norvik" >/dev/null 2>&1 &
pids+=($!)
box=$(xdotool search --sync --onlyvisible --name "$error_title" | head -1)
settle 1
screen_shot 1024x768+0+0 driver-error.png
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
