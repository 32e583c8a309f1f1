# Shared by scripts/run and scripts/test: make sure the Debian packages the
# build needs are present and configure + build one build tree.
# Sourced, not run.

COATWISE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and running the program needs.
coatwise_run_packages=(
    g++ cmake make pkg-config
    qt6-base-dev libqt6opengl6-dev
    fonts-dejavu-core
)
# What the tests, the sanitizer and fuzzing builds and the benchmarks need on top.
coatwise_test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils locales
    libxcb1-dev libxcb-xtest0-dev zlib1g-dev
    python3 binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix
    dpkg-dev lintian
    appstream appstream-util desktop-file-utils
    # The Designer plugin and the round trip through Designer's form editor
    # (Qt6::Designer, Qt6::DesignerComponentsPrivate and the private headers
    # that one names).
    qt6-tools-dev qt6-tools-private-dev qt6-base-private-dev
)
# What scripts/release needs on top of the tests': the source archive, and
# diffoscope to show where two builds of a release differ.
coatwise_release_packages=(
    git xz-utils zip diffoscope-minimal
)
# What the installed-program suite needs where the program is installed from
# its package (scripts/fresh-debian installed): a compiler, GoogleTest, the X
# session's libraries and Xvfb, no Qt development files.
coatwise_installed_test_packages=(
    g++ cmake make pkg-config python3
    googletest libgtest-dev libgmock-dev
    xvfb xauth locales
    libxcb1-dev libxcb-xtest0-dev zlib1g-dev
)
# The cross compilers and qemu-user that scripts/cross (and so scripts/test)
# builds and runs the core tests for arm64 and s390x with.
coatwise_cross_packages=(g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user-static)
coatwise_test_packages+=("${coatwise_cross_packages[@]}")
# What `scripts/cross program` needs on top: the arm64 program built against
# a sysroot of Debian's arm64 packages (apt checks them with Debian's keys),
# its .deb made and checked, and the installed-program suite's host drivers
# running it under qemu and Xvfb.
coatwise_cross_program_packages=(
    "${coatwise_cross_packages[@]}" "${coatwise_run_packages[@]}"
    "${coatwise_installed_test_packages[@]}"
    debian-archive-keyring dpkg-dev lintian file
)
# What the tests' and benchmarks' configure asks CMake and pkg-config for. The
# program's own configure must ask for none of them, or scripts/run would fail
# on a machine that never ran scripts/test.
coatwise_test_cmake_packages=(GTest benchmark Qt6Test Qt6Designer Qt6DesignerComponentsPrivate ZLIB Python3)
coatwise_test_pkgconfig_modules=(xcb xcb-xtest)
# The locales the tests switch between: comma and point decimal separators,
# and separators that are not one ASCII byte.
coatwise_test_locales=(ru_RU.UTF-8 en_US.UTF-8 ps_AF.UTF-8 fr_FR.UTF-8 de_CH.UTF-8)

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

# install_packages NAME...: installs those of the Debian packages that are missing.
# Another apt at work (an unattended upgrade, a second build) is waited for
# rather than taken for a failure to install.
install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    if ! command -v apt-get >/dev/null 2>&1 ||
        ! as_root apt-get -o DPkg::Lock::Timeout=600 update -qq ||
        ! as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
            install -y -qq --no-install-recommends "${missing[@]}"; then
        echo "Could not install the packages Coatwise needs. As root, run:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

# install_missing_packages run|test: what `run` needs, or that and what the tests need.
install_missing_packages() {
    local packages=("${coatwise_run_packages[@]}")
    [ "${1:-test}" = test ] && packages+=("${coatwise_test_packages[@]}")
    install_packages "${packages[@]}"
    if [ "${1:-test}" = test ]; then
        ensure_locales "${coatwise_test_locales[@]}"
    fi
}

# Enables the named UTF-8 locales in /etc/locale.gen and generates them, once
# for all that are missing.
ensure_locales() {
    local name normalised missing=()
    for name in "$@"; do
        normalised=$(echo "$name" | sed 's/UTF-8/utf8/')
        locale -a 2>/dev/null | grep -qx "$normalised" || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    for name in "${missing[@]}"; do
        if [ -f /etc/locale.gen ] && grep -q "^# *$name UTF-8" /etc/locale.gen; then
            as_root sed -i "s/^# *\($name UTF-8\)/\1/" /etc/locale.gen || true
        elif ! grep -q "^$name UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "$name UTF-8" | as_root tee -a /etc/locale.gen >/dev/null || true
        fi
    done
    as_root locale-gen >/dev/null 2>&1 || {
        echo "Could not generate the locales ${missing[*]}. As root, run: locale-gen" >&2
        exit 1
    }
}

# The program alone, as scripts/run builds it: no tests, no benchmarks, so
# that nothing only they use is asked for.
coatwise_program_options=(-DBUILD_TESTING=OFF)

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$COATWISE_ROOT" -B "$COATWISE_ROOT/$dir" "$@" >/dev/null
    cmake --build "$COATWISE_ROOT/$dir" --parallel "$(nproc)"
}
