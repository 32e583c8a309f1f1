#!/usr/bin/env bash
# Start-up of the Windows program under Wine against an empty Qt window built
# with the same Qt (tests/wine/helpers' reference_bare_window.exe, which
# scripts/windows --test builds), each started RUNS times (default 10) from
# its folder in a fresh prefix on a private Xvfb: the time from `wine` to the
# window's map, cold (Wine's own services started afresh each time) and warm
# (they keep running). Prints the medians and their ratios; asserts nothing.
#
#   bench/wine_startup.sh [ZIP [BARE_EXE [RUNS]]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
zip=${1:-$(ls "$top"/build-windows/coatwise-*-windows-x86_64.zip | head -n 1)}
bare=${2:-$top/build-windows/tests/wine/helpers/reference_bare_window.exe}
runs=${3:-10}
for tool in wine wineserver xvfb-run xdotool unzip; do
    command -v "$tool" >/dev/null || { echo "wine_startup: needs $tool" >&2; exit 2; }
done
[ -f "$zip" ] && [ -f "$bare" ] || { echo "wine_startup: build them first: scripts/windows --test" >&2; exit 2; }

work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=ru_RU.UTF-8 QT_QPA_PLATFORM=windows

measure() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$@" <<'INNER'
set -euo pipefail
zip=$1 bare=$2 runs=$3
wineboot --init >/dev/null 2>&1; wineserver -w
unzip -q "$zip" -d "$WINEPREFIX/drive_c"
folder=$WINEPREFIX/drive_c/$(basename "$zip" .zip)
cp "$bare" "$folder/reference_bare_window.exe"
# Milliseconds from the start to the map of the window titled "  Coatwise";
# then the program ends. Cold: Wine's own services end with it.
once() {
    local start pid
    start=$(date +%s%N)
    (cd "$folder" && exec wine "$1") >/dev/null 2>&1 &
    pid=$!
    # xdotool's own --sync looks only every half second.
    local deadline=$((SECONDS + 60))
    until xdotool search --onlyvisible --name '^  Coatwise$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "wine_startup: $1 showed no window" >&2; exit 1; }
        sleep 0.005
    done
    echo $((($(date +%s%N) - start) / 1000000))
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    while xdotool search --onlyvisible --name '^  Coatwise$' >/dev/null 2>&1; do sleep 0.1; done
    if [ "$2" = cold ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
for kind in cold warm; do
    for exe in reference_bare_window.exe coatwise.exe; do
        if [ "$kind" = warm ]; then wineserver -p; wine cmd /c exit >/dev/null 2>&1; fi
        for _ in $(seq "$runs"); do once "$exe" "$kind"; done | median | sed "s/^/$kind $exe /"
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    done
done
INNER
}

echo "wine_startup: $(wine --version), $runs runs each, medians in ms from start to the shown window"
measure "$zip" "$bare" "$runs" | tee "$work/medians"
LC_ALL=C awk '{ ms[$1 " " $2] = $3 }
     END { split("cold warm", kinds, " ")
           for (i = 1; i <= 2; i++) {
               k = kinds[i]
               if (ms[k " reference_bare_window.exe"] > 0)
                   printf "%s: coatwise %d ms, bare window %d ms, ratio %.2f\n", k, ms[k " coatwise.exe"],
                       ms[k " reference_bare_window.exe"], ms[k " coatwise.exe"] / ms[k " reference_bare_window.exe"]
           } }' "$work/medians"
