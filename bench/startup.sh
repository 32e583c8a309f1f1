#!/usr/bin/env bash
# Start-up time and peak memory of the program against the two reference
# programs and against the desktop calculators a user would otherwise open
# (galculator, SpeedCrunch, KCalc: each measured when installed), under a
# private Xvfb, all in one round robin.
#   bench/startup.sh [BUILD_DIR] [--install-peers] [startup_bench options, e.g. --runs 21]
# BUILD_DIR defaults to build/. The program is included when it is built.
# --install-peers installs the missing calculators from Debian first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$(cd "$1" && pwd)
    shift
fi
install_peers=false
bench_options=()
for arg in "$@"; do
    if [ "$arg" = --install-peers ]; then install_peers=true; else bench_options+=("$arg"); fi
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
