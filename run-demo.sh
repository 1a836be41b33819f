#!/usr/bin/env bash
# The demo: the host emulator starts Vantorel with the simulated tracker,
# signs it on, has it measure one point and close, then prints a summary.
#   ./run-demo.sh [--no-build] [--data DIR] [--at500]
# With --at500 the host signs it on as an AT500, which starts on the simulated
# AT500 and measures the point there.
# Without --no-build it installs what is missing and builds first. Without
# --data it runs in a fresh temporary data root and settings store.
set -euo pipefail
cd "$(dirname "$0")"

build=${BUILD_DIR:-build}
do_build=1
data=""
code=43
name="Demo Tracker"
script=tools/hostsim/demo.txt
while (($#)); do
    case "$1" in
    --no-build) do_build=0 ;;
    --data)
        shift
        data=${1:?--data needs a folder}
        ;;
    --data=*) data=${1#--data=} ;;
    --at500)
        code=207
        name="Demo AT500"
        script=tools/hostsim/demo-at500.txt
        ;;
    *)
        echo "usage: $0 [--no-build] [--data DIR] [--at500]" >&2
        exit 2
        ;;
    esac
    shift
done

if ((do_build)); then
    tools/deps.sh
    cmake -S . -B "$build" -G Ninja
    cmake --build "$build" --parallel "$(nproc)" --target hostsim vantorel-program
fi

hostsim="$build/bin/hostsim"
vantorel="$build/bin/vantorel"
for program in "$hostsim" "$vantorel"; do
    [ -x "$program" ] || {
        echo "$program is not built; run $0 without --no-build" >&2
        exit 2
    }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -z "$data" ]; then
    data="$scratch/data"
    export XDG_CONFIG_HOME="$scratch/config"
fi
mkdir -p "$data"
export VEXLAR_DATA="$data"
# No display: Qt draws offscreen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi

log="$scratch/hostsim.txt"
status=0
timeout --kill-after=5 50 "$hostsim" --code "$code" --full-name "$name" --collection "Demo Part" \
    --timeout 20 --script "$script" --start "$vantorel" -- --simulate --init >"$log" 2>&1 ||
    status=$?
cat "$log"

# The summary, from the packets the host saw.
field() { grep -m1 "$1" "$log" | grep -o "$2=[^ ]*" | head -1 | cut -d= -f2- || true; }
measurement=$(grep -m1 '^<- VXIPMeasurement ' "$log" || true)
tracker=$(grep -m1 '^<- VXIPInstReportItem ' "$log" | grep -o 'title="[^"]*' | cut -d'"' -f2 || true)
point=$(echo "$measurement" | grep -o '"\(distance\|horizontalAngle\|verticalAngle\)":[^,}]*' |
    tr '\n' ' ' || true)
names=$(echo "$measurement" | grep -o 'collection="[^"]*" group="[^"]*" pointName="[^"]*"' || true)
notes=$(echo "$measurement" | grep -o 'notes=\[.*\]' || true)
completion=$(field '^<- VXIP\(MeasurementDone\|ProcessCompleted\)' code)
exited=$(grep -m1 'ended with exit code' "$log" | grep -o '[0-9]*$' || true)
settings=$(find "$data" -name 'VX_*_TkrSettings.bin' 2>/dev/null | head -1)

echo
echo "== Demo summary =="
echo "tracker:    ${tracker:-none}"
echo "point:      ${names:-none} ${point}"
echo "notes:      ${notes:-none}"
echo "completion: ${completion:-none}"
echo "exit code:  ${exited:-none}"
if [ -n "$settings" ]; then
    echo "settings:   $(basename "$settings") ($(stat -c %s "$settings") bytes)"
else
    echo "settings:   none written"
fi

if ((status == 0)) && [ -n "$measurement" ] && [ -n "$tracker" ] &&
    [ "$completion" = 2 ] && [ "$exited" = 0 ] && [ -n "$settings" ]; then
    echo "result:     success"
    exit 0
fi
echo "result:     FAILED (hostsim exit $status)"
exit 1
