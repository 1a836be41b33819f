#!/usr/bin/env bash
# Takes pictures of Vantorel's windows as an operator sees them: the program runs under a
# virtual X server (Xvfb) with the simulator (or the simulated AT500) signed on by the host
# emulator, the windows are opened with real key presses and mouse clicks (xdotool), and each
# is captured with ImageMagick's `import` into docs/windows/.
# Needs: xvfb xdotool x11-utils imagemagick (apt-get install xvfb xdotool x11-utils imagemagick);
# uses openbox when installed.
#   tools/screenshots.sh [NAME...]   takes the pictures named (main-window, at500-status, ...), or all
set -euo pipefail
cd "$(dirname "$0")/.."
wanted=("$@")
missed=()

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
for tool in Xvfb xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing: apt-get install xvfb xdotool x11-utils imagemagick" >&2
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
# A window manager, where one is installed, frames the windows and gives them the focus as the
# operator's desktop does.
if command -v openbox >/dev/null; then
    openbox >"$scratch/openbox.txt" 2>&1 &
    pids+=($!)
fi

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

# Rewrites a picture with a palette of 256 colours, unmixed: a window's flat colours and its
# smoothed text stay as they were, at a third of the size.
compact() { convert "$1" +dither -colors 256 "PNG8:$1"; }

# Captures the window whose title matches into $out/<name>.png.
shoot() {
    local id
    id=$(window "$1") || return 1
    # Let the window draw its last changes and the boxes answered before it go from over it.
    sleep 1.5
    import -window "$id" "$out/$2.png"
    compact "$out/$2.png"
    echo "captured $2 ($1)"
}

# Whether the picture is to be taken this run.
take() {
    ((${#wanted[@]} == 0)) && return 0
    local name
    for name in "${wanted[@]}"; do
        [ "$name" = "$1" ] && return 0
    done
    return 1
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
        if grep -q "^<- VXIPHeartbeat" "$scratch/hostsim-$1.txt" 2>/dev/null; then
            # Kept for the session's end: the host emulator may be gone by then.
            program_pids=$(pgrep -P "$session_pid" 2>/dev/null || true)
            return 0
        fi
        sleep 0.1
    done
    echo "the program did not get ready; host log:" >&2
    cat "$scratch/hostsim-$1.txt" >&2
    return 1
}

# Ends the host emulator and the program it started (taken before the host goes, while the
# program is still its child), and waits until the program is gone: the next session needs
# its ports.
end_session() {
    local children
    children=$( (pgrep -P "$session_pid" 2>/dev/null || true; echo "${program_pids:-}") | sort -u)
    kill "$session_pid" 2>/dev/null || true
    wait "$session_pid" 2>/dev/null || true
    [ -z "$children" ] || kill $children 2>/dev/null || true
    for child in $children; do
        for _ in $(seq 100); do
            kill -0 "$child" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$child" 2>/dev/null || true
    done
    program_pids=""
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
every_window() { xdotool search --onlyvisible --class '' 2>/dev/null | sort || true; }

# Captures the first window that shows after `before` (a list from visible) into
# $out/<name>.png, `settle` seconds (1 unless set) after it showed.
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
    sleep "${settle:-1}"
    import -window "$id" "$out/$name.png"
    compact "$out/$name.png"
    echo "captured $name ($(xdotool getwindowname "$id"))"
}

# The rectangle x y width height of a window on the screen (a window framed by the window
# manager lies inside its frame, where xwininfo finds it).
geometry() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
        END { print x + 0, y + 0, w + 0, h + 0 }'
}

# Captures the first window that shows after `before`, together with the windows that open
# over it while `open_over` runs (a list that drops down), into $out/<name>.png.
shoot_new_with_popup() {
    local name=$1 before=$2 open_over=$3 id="" popups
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
    local shown
    shown=$(every_window)
    "$open_over" "$id"
    sleep 1
    # A dropped-down list is a window without a title.
    popups=$(comm -13 <(echo "$shown") <(every_window))
    read -r x0 y0 w h < <(geometry "$id")
    local x1=$((x0 + w)) y1=$((y0 + h)) px py pw ph
    for popup in $popups; do
        read -r px py pw ph < <(geometry "$popup")
        [ "$px" -lt "$x0" ] && x0=$px
        [ "$py" -lt "$y0" ] && y0=$py
        [ $((px + pw)) -gt "$x1" ] && x1=$((px + pw))
        [ $((py + ph)) -gt "$y1" ] && y1=$((py + ph))
    done
    import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$out/$name.png"
    compact "$out/$name.png"
    echo "captured $name ($(xdotool getwindowname "$id"), $(echo "$popups" | wc -w) over it)"
}

# A left click at x y in the main window.
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

# The same with a list dropped down in the window: the window's opener, then what opens
# the list (called with the window's id).
popup_session() {
    local code=$1 name=$2 opener=$3 open_over=$4
    take "$name" || return 0
    session "$code" "Screens Tracker"
    ready "$code" || true
    main_title=$(main_window)
    main=$(window "^$main_title\$")
    local before
    before=$(visible)
    sleep 1
    "$opener"
    shoot_new_with_popup "$name" "$before" "$open_over" || missed+=("$name")
    end_session
}

# A session that opens one window with the clicks and keys given after the name.
# Each session ends the program: a modal dialog closes with the program.
window_session() {
    local code=$1 name=$2
    take "$name" || return 0
    shift 2
    session "$code" "Screens Tracker"
    ready "$code" || true
    main_title=$(main_window)
    main=$(window "^$main_title\$")
    local before
    before=$(visible)
    # The window takes clicks once it has settled.
    sleep 1
    "$@"
    shoot_new "$name" "$before" || missed+=("$name")
    end_session
}

# The toolbar's buttons and the menu bar's menus, where the main window puts them.
targets_button() { click 96 48; }
view_profile_button() { click 128 48; }
manage_profiles_button() { click 194 48; }
# Quick select 3 (a spatial scan, which runs until stopped), then "Measure".
scan_measure() {
    click 283 265
    sleep 1
    click 266 458
}
# The editor's acquisition and operation lists dropped down.
acquisition_list() { xdotool mousemove --window "$1" 150 122 click 1; }
operation_list() { xdotool mousemove --window "$1" 440 122 click 1; }
# Opens the menu bar's menu at x in the main window and waits until it has dropped down (a
# window without a title), so that the keys that follow reach the menu.
menu() {
    local shown
    shown=$(every_window)
    click "$1" 8
    for _ in $(seq 50); do
        [ -n "$(comm -13 <(echo "$shown") <(every_window))" ] && break
        sleep 0.1
    done
    sleep 0.3
}
status_menu() {
    menu 228
    xdotool key Down Down Down Down Down Return
}
level_monitor_menu() {
    menu 98
    xdotool key Down Down Right Down Return
    # A level not measured yet: the program asks to measure it first, and Yes does.
    sleep 1
    local box
    box=$(xdotool search --onlyvisible --name '^Must Measure First$' 2>/dev/null | tail -1 || true)
    if [ -n "$box" ]; then
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Return
    fi
}

# Settings > Tracker > VX Interaction > Measurement Requests > Single Point Parameters.
point_request_menu() {
    menu 30
    xdotool key Down Right Down Down Right Right Return
}
# Devices > Weather > Current Values/Deltas.
weather_deltas_menu() {
    menu 98
    xdotool key Down Right Down Return
}
# Devices > Part Temperature > Monitor.
part_temperature_menu() {
    menu 98
    xdotool key Down Down Down Right Return
}
# Utility > Tracker Specific.
utilities_menu() {
    menu 228
    xdotool key Down Down Down Down Return
}

# Settings > Fcn Keys.
function_keys_menu() {
    menu 30
    xdotool key Down Down Down Return
}
# Settings > Tracker > VX Interaction > Measurement Requests > MP Command String Listing.
mp_listing_menu() {
    menu 30
    xdotool key Down Right Down Down Right Right Down Down Down Return
}
# Utility > System Info.
system_info_menu() {
    menu 228
    xdotool key Down Return
}
# Check/Cal > Closure: the check measures the home position as it opens and shows its lines.
closure_menu() {
    menu 160
    xdotool key Down Down Down Down Down Return
    # Its set-up says what the closure acquisition is set to; OK goes on to the check.
    local box
    box=$(window '^Vantorel$') || return 0
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
}
# A session that opens a window with the clicks and keys given after its title, and captures
# the window of that title once it shows.
named_session() {
    local code=$1 name=$2 title=$3
    take "$name" || return 0
    shift 3
    session "$code" "Screens Tracker"
    ready "$code" || true
    main_title=$(main_window)
    main=$(window "^$main_title\$")
    sleep 1
    "$@"
    shoot "^$title\$" "$name" || missed+=("$name")
    end_session
}

if take main-window; then
    session 43 "Screens Tracker"
    ready 43 || true
    title=$(main_window)
    shoot "^$title\$" main-window || missed+=(main-window)
    end_session
fi

window_session 43 reflectors-and-targets targets_button
# The level monitor shows its first reading at its first tick, 1.5 s after it opened.
settle=3 window_session 207 at500-level-monitor level_monitor_menu
window_session 207 at500-status status_menu
window_session 43 profiles-manager manage_profiles_button
popup_session 43 profile-editor-acquisitions view_profile_button acquisition_list
popup_session 43 profile-editor-operations view_profile_button operation_list
window_session 43 progress-dialog scan_measure
window_session 43 vx-point-request point_request_menu
# The list fills in at its first refresh, two seconds after it opened.
settle=3 window_session 43 weather-values-deltas weather_deltas_menu
window_session 43 part-temperature-monitor part_temperature_menu
window_session 207 at500-utilities utilities_menu

named_session 43 function-keys "Function Keys" function_keys_menu
named_session 43 mp-command-string-listing "MP OpCheck String Commands" mp_listing_menu
named_session 43 system-information "System Information" system_info_menu
named_session 43 closure-check "Closure Check" closure_menu

if ((${#missed[@]})); then
    echo "not taken: ${missed[*]}" >&2
    exit 1
fi
