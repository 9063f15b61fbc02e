# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the screenshot scripts: checks the tools, starts a private X
# server (and openbox for title bars, when installed) and starts Norvik on
# the simulated programmer in real time with the sample open, all under a
# temporary home that is removed at exit.
#
# Expects: $me (the script's name for messages), $build, $norvik, $out;
# optionally $port_in_settings.
# $sim_options, when set, adds simulator options (part=16f84a,rev=3).
# Leaves: $home, $pids (killed at exit), DISPLAY and the XDG variables set,
# and window_shot, window, shot, settle, gone and shortcut ($me names the
# script in their messages; shot saves under $out).

missing=()
for tool in Xvfb xdotool import xprop xwininfo; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "$me: missing ${missing[*]}; install them with: apt-get install xvfb xdotool imagemagick x11-utils" >&2
    exit 1
fi
[[ -x $norvik ]] || { echo "$me: $norvik not built; run cmake --build $build first" >&2; exit 1; }
mkdir -p "$out"

home=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

# A display number of its own, so two scripts can run side by side.
display=:$((80 + RANDOM % 19))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
fi

# The window `$1` with its frame, as the screen shows it, into `$2`. Taken
# from the screen rather than from the window itself, which import can
# give with controls not yet drawn.
window_shot() {
    local left=0 right=0 top=0 bottom=0 extents x y w h
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [[ -n $extents ]] && IFS=, read -r left right top bottom <<<"$extents"
    # xwininfo's absolute corner; xdotool's counts the frame in twice.
    x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(xwininfo -id "$1" | sed -n 's/^ *Width: *//p')
    h=$(xwininfo -id "$1" | sed -n 's/^ *Height: *//p')
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage "$2"
}

# The first visible window named (a regular expression) `$1`, waiting for it.
window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
# The window `$1` with its frame into `$out/$2`, said on the terminal.
shot() {
    window_shot "$1" "$out/$2"
    echo "$me: $out/$2"
}
settle() { sleep "${1:-0.6}"; }
# Waits until no visible window is named `$1`.
gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "$me: '$1' did not close" >&2
    return 1
}

# A shortcut for window `$1` that opens a window: the window made active,
# then the keys through XTEST to it. `xdotool key --window` picks XTEST or
# a sent event for each press and release by the window that has the focus
# at that moment: once the dialog has the focus the releases go as sent
# events, the X server still holds Ctrl and the letter down, the letter
# repeats into the dialog and Esc reaches it as Ctrl+Esc.
shortcut() {  # window id, keys
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key "${@:2}"
}

export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache
# With port_in_settings set, the port comes from the settings file, as the
# port dialog writes it, rather than from the environment.
sim_port="sim:chip=$home/sim-chip.hex${sim_options:+,$sim_options}"
if [[ -n ${port_in_settings:-} ]]; then
    mkdir -p "$XDG_CONFIG_HOME/Marwen Corporation"
    printf '[Port]\ndevice=%s\n' "$sim_port" >"$XDG_CONFIG_HOME/Marwen Corporation/Norvik.conf"
    unset NORVIK_PORT
else
    export NORVIK_PORT="$sim_port"
fi
"$norvik" "$root/examples/blink.hex" >/dev/null 2>&1 &
pids+=($!)
