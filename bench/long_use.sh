#!/usr/bin/env bash
# The program's resident memory through a long day's use (bench/long_use_bench:
# thousands of random user actions under a private Xvfb), once with nothing
# reading the accessibility tree and once with a screen reader's part played
# by bench/atspi_reader.py on a private session bus. Gives for each the growth
# in KiB per 1,000 actions from the 5,000th action on, between two readings
# taken after 45 s at rest (busy readings also rise and fall with Qt's
# pixmap cache, up to 10 MB, and its timer): a figure to quote, not a test.
#   bench/long_use.sh [BUILD_DIR] [--atspi on|off|both] [long_use_bench options]
# BUILD_DIR defaults to build/; the default run is 20,000 actions (a long
# day's use, about 35 minutes), read every 500, both ways. What a way needs and
# lacks is said, and that way skipped.
#
# glibc's allocator is set so that what the program frees is seen as freed and
# what it keeps is seen as kept: one arena (MALLOC_ARENA_MAX=1: threads' own
# arenas would keep freed blocks of their own), a fixed mmap threshold of
# 64 KiB (MALLOC_MMAP_THRESHOLD_: otherwise glibc raises it after a large text
# is freed, and later large blocks fragment the heap, a growth that is only
# the allocator's), and the heap's free top returned above 128 KiB
# (MALLOC_TRIM_THRESHOLD_, MALLOC_TOP_PAD_=0). Before each reading the bench
# also has the program give back the free pages inside its heap
# (bench/long_use_trim.cpp: malloc_trim), which glibc otherwise keeps in the
# holes between blocks still in use.
set -euo pipefail
# shellcheck source=bench/build_dir.sh
. "$(dirname "${BASH_SOURCE[0]}")/build_dir.sh"
ways=(off on)
bench_options=()
while [ $# -gt 0 ]; do
    case $1 in
    --atspi)
        case ${2:-} in
        on | off) ways=("$2") ;;
        both) ways=(off on) ;;
        *) echo "--atspi takes on, off or both" >&2; exit 2 ;;
        esac
        shift 2 ;;
    *) bench_options+=("$1"); shift ;;
    esac
done

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xclip >/dev/null || missing+=(xclip)
locale -a 2>/dev/null | grep -qx ru_RU.utf8 || missing+=("the ru_RU.UTF-8 locale")
if [ ${#missing[@]} -gt 0 ]; then
    echo "long_use: skipped, needs ${missing[*]}" >&2
    exit 77
fi

cmake -S "$root" -B "$build" -DCOATWISE_GUI=ON -DBUILD_TESTING=ON -DCOATWISE_BENCH=ON >/dev/null
cmake --build "$build" --parallel 2 --target long_use_bench long_use_trim coatwise >/dev/null

# Debian's Python, which python3-gi is for (another python3 may come first on PATH).
python=/usr/bin/python3
# What the AT-SPI way lacks, by Debian package.
atspi_missing() {
    local lack=()
    command -v dbus-run-session >/dev/null || lack+=(dbus-daemon)
    [ -x /usr/libexec/at-spi-bus-launcher ] || lack+=(at-spi2-core)
    "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
        2>/dev/null || lack+=(python3-gi gir1.2-atspi-2.0)
    echo "${lack[*]}"
}

# Qt's version, as Debian 12 (libqt6core6) and 13 (libqt6core6t64) name its package.
qt=$( (dpkg-query -W -f '${Version}\n' libqt6core6t64 libqt6core6 2>/dev/null || true) | grep -m1 . || echo unknown)
export MALLOC_ARENA_MAX=1 MALLOC_MMAP_THRESHOLD_=65536 MALLOC_TRIM_THRESHOLD_=131072 MALLOC_TOP_PAD_=0
bench=("$build/bench/long_use_bench" --program "$build/coatwise" "${bench_options[@]}")
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
summary=()
for way in "${ways[@]}"; do
    echo "== AT-SPI $way (Qt $qt)"
    rc=0
    if [ "$way" = off ]; then
        # A private session bus with no screen reader on it, as on a desktop
        # where none runs; without one, libdbus would start a bus of its own
        # for the program (dbus-launch) that outlives it.
        if command -v dbus-run-session >/dev/null; then
            dbus-run-session -- "${bench[@]}" 2> >(grep -v '^dbus-daemon\[' >&2) | tee "$log/$way" || rc=$?
        else
            env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS "${bench[@]}" | tee "$log/$way" || rc=$?
        fi
    else
        needs=$(atspi_missing)
        if [ -n "$needs" ]; then
            echo "long_use: AT-SPI on skipped, needs $needs" >&2
            summary+=("AT-SPI on: skipped, needs $needs")
            continue
        fi
        # The reader first: it says a screen reader runs, which the program
        # looks for when it starts.
        # shellcheck disable=SC2016
        dbus-run-session -- bash -c '
            "$0" "$1/atspi_reader.py" >"$2/reader" 2>&1 &
            reader=$!
            for _ in $(seq 100); do grep -q listening "$2/reader" && break; sleep 0.1; done
            rc=0
            "${@:3}" || rc=$?
            kill "$reader"
            grep -q "reading .coatwise" "$2/reader" || { echo "long_use: the reader never saw the program" >&2; rc=1; }
            exit $rc
        ' "$python" "$root/bench" "$log" "${bench[@]}" 2> >(grep -v '^qt\.accessibility\|^dbus-daemon\[' >&2) | tee "$log/$way" || rc=$?
    fi
    figure=$(sed -n 's/^growth from action \([0-9]*\) on: \(.*\)/\2 from action \1 on/p' "$log/$way")
    if [ "$rc" != 0 ] || [ -z "$figure" ]; then
        summary+=("AT-SPI $way: failed (exit $rc)")
    else
        summary+=("AT-SPI $way: $figure")
    fi
done
echo "== Qt $qt, resident memory growth"
printf '    %s\n' "${summary[@]}"
