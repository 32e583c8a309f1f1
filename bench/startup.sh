#!/usr/bin/env bash
# Start-up time and peak memory of the program against the two reference
# programs and against the desktop calculators a user would otherwise open
# (galculator, SpeedCrunch, KCalc: each measured when installed), under a
# private Xvfb, all in one round robin.
#   bench/startup.sh [BUILD_DIR] [--install-peers] [startup_bench options, e.g. --runs 21]
#   bench/startup.sh [BUILD_DIR] --instructions
# BUILD_DIR defaults to build/. The program is included when it is built.
# --install-peers installs the missing calculators from Debian first.
# --instructions counts instead the instructions of the program and of the
# same widget tree from start to exit (callgrind, valgrind's package; each
# shown, then closed at once by the bench), ten runs each, and gives the
# program's median as a ratio of the tree's: a count, unlike a time, is the
# same on a busy machine.
set -euo pipefail
# shellcheck source=bench/build_dir.sh
. "$(dirname "${BASH_SOURCE[0]}")/build_dir.sh"
install_peers=false
instructions=false
bench_options=()
for arg in "$@"; do
    case $arg in
    --install-peers) install_peers=true ;;
    --instructions) instructions=true ;;
    *) bench_options+=("$arg") ;;
    esac
done

# Debian package and command of each calculator compared with.
peers=(galculator:galculator speedcrunch:speedcrunch kcalc:kcalc)
if $install_peers; then
    # shellcheck source=../scripts/setup.sh
    . "$root/scripts/setup.sh"
    # In a subshell: install_packages exits when it fails, and the bench
    # measures whatever it has.
    (install_packages "${peers[@]%%:*}") || echo "Measuring without the peers that could not be installed" >&2
fi

cmake -S "$root" -B "$build" -DCOATWISE_GUI=ON >/dev/null
cmake --build "$build" --parallel 2 --target startup_bench reference_bare_window reference_widget_tree coatwise

if $instructions; then
    command -v valgrind >/dev/null || {
        echo "--instructions needs valgrind (Debian package valgrind)" >&2
        exit 2
    }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # Each program through a wrapper that runs it under callgrind: one folder
    # per run, one output file per process in it (Qt may fork a helper).
    for name in coatwise tree; do
        case $name in
        coatwise) target=$build/coatwise ;;
        tree) target=$build/bench/reference_widget_tree ;;
        esac
        printf '#!/bin/sh\nrun=$(mktemp -d %s/%s.XXXXXX)\nexec valgrind --tool=callgrind --callgrind-out-file="$run/%%p" %s "$@" 2>/dev/null\n' \
            "$work" "$name" "$target" >"$work/run-$name"
        chmod +x "$work/run-$name"
    done
    # The bench wants ten runs; the bare window stands in for itself.
    "$build/bench/startup_bench" --runs 10 --warmup 0 --bare "$build/bench/reference_bare_window" \
        --tree "$work/run-tree" "coatwise=$work/run-coatwise" >/dev/null
    # A run's count is that of all its processes.
    median_of() {
        local run
        for run in "$work/$1".*/; do cat "$run"* | sed -n 's/^totals: *//p' | awk '{ n += $1 } END { printf "%.0f\n", n }'; done | sort -n |
            awk '{ v[NR] = $1 } END { printf "%.0f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
    }
    program=$(median_of coatwise)
    tree=$(median_of tree)
    echo "instructions from start to exit, median of $(ls -d "$work"/coatwise.*/ | wc -l) runs:"
    echo "    coatwise   $program"
    echo "    same tree  $tree"
    awk -v p="$program" -v t="$tree" 'BEGIN { printf "    ratio      %.3f\n", p / t }'
    exit 0
fi

programs=(--bare "$build/bench/reference_bare_window" --tree "$build/bench/reference_widget_tree")
for candidate in "$build/coatwise" "$build/app/coatwise"; do
    if [ -x "$candidate" ]; then
        programs+=("coatwise=$candidate")
        break
    fi
done
for peer in "${peers[@]}"; do
    command=${peer#*:}
    if path=$(command -v "$command"); then
        programs+=("$command=$path")
    else
        echo "$command is not installed: skipped (bench/startup.sh --install-peers installs it)"
    fi
done
exec "$build/bench/startup_bench" "${programs[@]}" "${bench_options[@]}"
