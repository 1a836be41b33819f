#!/usr/bin/env bash
# Takes pictures of Vantorel's windows as an operator sees them: the program runs under a
# virtual X server (Xvfb) with the simulator (or the simulated AT500) signed on by the host
# emulator, the windows are opened with real key presses and mouse clicks (xdotool), and each
# is captured with ImageMagick's `import` into docs/windows/.
# Needs: xvfb xdotool imagemagick (apt-get install xvfb xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
out=${OUT_DIR:-docs/windows}
display=${SCREEN_DISPLAY:-:97}
hostsim="$build/bin/hostsim"
vantorel="$build/bin/vantorel"
for program in "$hostsim" "$vantorel"; do
    [ -x "$program" ] || {
        echo "$program is not built (cmake --build $build --target hostsim vantorel-program)" >&2
        exit 2
    }
done
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing: apt-get install xvfb xdotool imagemagick" >&2
        exit 2
    }
done
mkdir -p "$out"

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$scratch/xvfb.txt" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
unset QT_QPA_PLATFORM

# The window whose title matches, once shown (up to 20 s).
window() {
    local id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || {
        echo "no window \"$1\"" >&2
        return 1
    }
    echo "$id"
}

# Captures the window whose title matches into $out/<name>.png.
shoot() {
    local id
    id=$(window "$1") || return 1
    # Let the window draw its last changes.
    sleep 0.5
    import -window "$id" "$out/$2.png"
    echo "captured $2 ($1)"
}

# One program session: the host signs the program on with the code and holds the link.
session() {
    local code=$1 name=$2
    export VEXLAR_DATA="$scratch/data-$code"
    export XDG_CONFIG_HOME="$scratch/config-$code"
    mkdir -p "$VEXLAR_DATA"
    printf 'wait ready\nwait interface\nhold\n' >"$scratch/hold.txt"
    "$hostsim" --code "$code" --full-name "$name" --collection "Screens" --timeout 60 \
        --script "$scratch/hold.txt" --start "$vantorel" -- --simulate --init \
        >"$scratch/hostsim-$code.txt" 2>&1 &
    session_pid=$!
    pids+=("$session_pid")
}

# Waits until the program, signed on and ready, sends the host its heartbeat.
ready() {
    for _ in $(seq 600); do
        grep -q "^<- VXIPHeartbeat" "$scratch/hostsim-$1.txt" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "the program did not get ready; host log:" >&2
    cat "$scratch/hostsim-$1.txt" >&2
    return 1
}

end_session() {
    kill "$session_pid" 2>/dev/null || true
    wait "$session_pid" 2>/dev/null || true
    children=$(pgrep -P "$session_pid" 2>/dev/null || true)
    [ -z "$children" ] || kill $children 2>/dev/null || true
}

# Answers the program's message boxes (titled "Vantorel") with Enter, as the operator would,
# until the main window (any other title) shows; prints its title.
main_window() {
    local id name
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
            name=$(xdotool getwindowname "$id" 2>/dev/null || true)
            case "$name" in
            Vantorel)
                # A message box is small and has the keyboard once raised.
                local width
                width=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
                if [ "${width:-0}" -lt 700 ]; then
                    echo "answered a box" >&2
                    # Qt takes no synthetic key event: the key goes through the X test path.
                    xdotool windowfocus --sync "$id" 2>/dev/null || true
                    xdotool key Return 2>/dev/null || true
                    sleep 0.3
                fi
                ;;
            "" | Xvfb* | "Tracker Start Up") ;;
            *)
                echo "$name"
                return 0
                ;;
            esac
        done
        sleep 0.1
    done
    echo "the main window did not show" >&2
    return 1
}

visible() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort || true; }

# Captures the first window that shows after `before` (a list from visible) into
# $out/<name>.png.
shoot_new() {
    local name=$1 before=$2 id=""
    for _ in $(seq 200); do
        id=$(comm -13 <(echo "$before") <(visible) | tail -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || {
        echo "no new window for $name" >&2
        return 1
    }
    sleep 1
    import -window "$id" "$out/$name.png"
    echo "captured $name ($(xdotool getwindowname "$id"))"
}

# A left click at x y in the main window.
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

# A session that opens one window with the clicks and keys given after the name.
# Each session ends the program: a modal dialog closes with the program.
window_session() {
    local code=$1 name=$2
    shift 2
    session "$code" "Screens Tracker"
    ready "$code" || true
    main_title=$(main_window)
    main=$(window "^$main_title\$")
    local before
    before=$(visible)
    "$@"
    shoot_new "$name" "$before" || true
    end_session
}

# The toolbar's buttons and the menu bar's menus, where the main window puts them.
targets_button() { click 96 48; }
level_monitor_menu() {
    click 98 8
    sleep 0.5
    xdotool key Down Down Right Down Return
}

session 43 "Screens Tracker"
ready 43 || true
title=$(main_window)
shoot "^$title\$" main-window
end_session

window_session 43 reflectors-and-targets targets_button
window_session 207 at500-level-monitor level_monitor_menu
