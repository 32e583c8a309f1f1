# Shared by scripts/run and scripts/test: make sure the Debian packages the
# build needs are present and configure + build one build tree.
# Sourced, not run.

COATWISE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

coatwise_packages=(
    g++ cmake make pkg-config
    qt6-base-dev qt6-tools-dev libqt6opengl6-dev
    googletest libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils locales fonts-dejavu-core
    libxcb1-dev libxcb-xtest0-dev zlib1g-dev
    python3 binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix
)

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        return 1
    fi
}

install_missing_packages() {
    local missing=()
    local p
    for p in "${coatwise_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        if ! command -v apt-get >/dev/null 2>&1 ||
            ! as_root apt-get update -qq ||
            ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
            echo "Could not install the packages Coatwise needs. As root, run:" >&2
            echo "    apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    ensure_locale ru_RU.UTF-8
    ensure_locale en_US.UTF-8
}

# The tests switch between a comma and a point locale; both must exist.
ensure_locale() {
    local name=$1
    local normalised
    normalised=$(echo "$name" | sed 's/UTF-8/utf8/')
    locale -a 2>/dev/null | grep -qx "$normalised" && return 0
    if [ -f /etc/locale.gen ] && grep -q "^# *$name UTF-8" /etc/locale.gen; then
        as_root sed -i "s/^# *\($name UTF-8\)/\1/" /etc/locale.gen || true
    elif ! grep -q "^$name UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$name UTF-8" | as_root tee -a /etc/locale.gen >/dev/null || true
    fi
    as_root locale-gen >/dev/null 2>&1 || {
        echo "Could not generate the locale $name. As root, run: locale-gen" >&2
        exit 1
    }
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$COATWISE_ROOT" -B "$COATWISE_ROOT/$dir" "$@" >/dev/null
    cmake --build "$COATWISE_ROOT/$dir" --parallel "$(nproc)"
}
