#!/usr/bin/env bash
# Start-up time and peak memory of the program against the two reference
# programs, under a private Xvfb.
#   bench/startup.sh [BUILD_DIR] [startup_bench options, e.g. --runs 21]
# BUILD_DIR defaults to build/. The program is included when it is built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$(cd "$1" && pwd)
    shift
fi
cmake -S "$root" -B "$build" -DCOATWISE_GUI=ON >/dev/null
cmake --build "$build" --parallel 2 --target startup_bench reference_bare_window reference_widget_tree
programs=(--bare "$build/bench/reference_bare_window" --tree "$build/bench/reference_widget_tree")
for candidate in "$build/coatwise" "$build/app/coatwise"; do
    if [ -x "$candidate" ]; then
        programs+=("coatwise=$candidate")
        break
    fi
done
exec "$build/bench/startup_bench" "${programs[@]}" "$@"
