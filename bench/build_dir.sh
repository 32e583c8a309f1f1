# Sourced by the bench scripts: the build folder they measure, from an
# optional first argument that is not an option (BUILD_DIR, build/ if none),
# taken off the script's arguments. Sets `root` and `build`.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$(cd "$1" && pwd)
    shift
fi
