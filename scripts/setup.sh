# Shared by scripts/run and scripts/test: make sure the Debian packages the
# build needs are present and configure + build one build tree.
# Sourced, not run.

COATWISE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The codename of the host's Debian release (bookworm, trixie), from
# VERSION_CODENAME in /etc/os-release; empty on a system that names none.
host_release() (
    . /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}"
)

# What building and running the program needs. Every name here is the same
# on Debian 12 and Debian 13. Qt's CMake files ask for the OpenGL headers:
# Debian 13's qt6-base-dev depends on them, Debian 12's only recommends them
# (through libqt6opengl6-dev, a package Debian 13 no longer has).
coatwise_run_packages=(
    g++ cmake make pkg-config
    qt6-base-dev libgl-dev libglx-dev libopengl-dev
    fonts-dejavu-core
)
# Qt's OpenGL module for CMake, which Qt Designer's CMake files ask for (the
# Designer plugin and its round-trip test): Debian 13's qt6-base-dev holds it,
# Debian 12 keeps it in libqt6opengl6-dev, which qt6-base-dev only recommends.
# On Debian 13 that name is only another name for qt6-base-dev, so it is named
# on Debian 12 alone.
coatwise_qt_opengl_packages=()
if [ "$(host_release)" = bookworm ]; then
    coatwise_qt_opengl_packages=(libqt6opengl6-dev)
fi
# What the tests, the sanitizer and fuzzing builds and the benchmarks need on top.
coatwise_test_packages=(
    "${coatwise_qt_opengl_packages[@]}"
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # libclang-rt-dev is the run-time of the release's default clang (14 on
    # Debian 12, 19 on Debian 13), the one clang itself is.
    clang libclang-rt-dev
    xvfb xauth xdotool x11-utils locales
    libxcb1-dev libxcb-xtest0-dev zlib1g-dev
    python3 binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix
    dpkg-dev lintian gpg gpg-agent gpgv
    appstream appstream-util desktop-file-utils
    # The Designer plugin and the round trip through Designer's form editor
    # (Qt6::Designer, Qt6::DesignerComponentsPrivate and the private headers
    # that one names).
    qt6-tools-dev qt6-tools-private-dev qt6-base-private-dev
)
# What scripts/release needs on top of the tests': the source archive,
# diffoscope to show where two builds of a release differ, and gpg to sign
# SHA256SUMS and the tag (the tests sign with it too).
coatwise_release_packages=(
    git xz-utils zip diffoscope-minimal gpg gpg-agent gpgv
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

# The host's own Debian sources for its release (VERSION_CODENAME in
# /etc/os-release), as one-line "deb URI SUITE main" entries: from deb822
# files (sources.list.d/*.sources) and from one-line lists (sources.list,
# sources.list.d/*.list). Only the release's own suites count (bookworm,
# bookworm-updates, bookworm-security), so that other vendors' sources on the
# host stay out of the sysroot.
host_debian_sources() {
    local codename
    codename=$(host_release)
    [ -n "$codename" ] || {
        echo "no VERSION_CODENAME in /etc/os-release: not a Debian release this script knows" >&2
        return 1
    }
    {
        local f
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            # A stanza ends at a blank line; "Enabled: no" turns it off.
            awk 'function flush() {
                     if (types ~ /(^| )deb( |$)/ && enabled != "no")
                         for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print uris[i], suites[j]
                     types = ""; enabled = ""; nu = 0; ns = 0
                 }
                 /^[ \t]*#/ { next }
                 /^[ \t]*$/ { flush(); next }
                 { key = tolower($1); sub(/:$/, "", key) }
                 key == "types" { types = $0; sub(/^[^:]*:[ \t]*/, "", types) }
                 key == "enabled" { enabled = tolower($2) }
                 key == "uris" { for (i = 2; i <= NF; i++) uris[++nu] = $i }
                 key == "suites" { for (i = 2; i <= NF; i++) suites[++ns] = $i }
                 END { flush() }' "$f"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            # deb [options] URI SUITE COMPONENT...
            sed -n 's/^[ \t]*deb[ \t]\+\(\[[^]]*\][ \t]\+\)\{0,1\}\([^ \t]\+\)[ \t]\+\([^ \t]\+\).*/\2 \3/p' "$f"
        done
    } | awk -v c="$codename" '$2 == c || index($2, c "-") == 1 { print "deb", $1, $2, "main" }' | LC_ALL=C sort -u |
        grep . || {
        echo "the host's apt sources name no Debian $codename suite" >&2
        return 1
    }
}

# The mirror of Debian's main archive that this machine's apt uses: the one
# its sources name for the release itself.
debian_mirror() {
    local codename sources
    codename=$(host_release)
    sources=$(host_debian_sources 2>/dev/null) || true
    echo "$sources" | awk -v c="$codename" '$3 == c { print $2; found = 1; exit } END { if (!found) print "http://deb.debian.org/debian" }'
}

# configure_and_build PRESET: configures and builds one of the builds that
# CMakePresets.json describes (program, tests, sanitize, fuzz), in its folder.
configure_and_build() {
    (
        cd "$COATWISE_ROOT" &&
            cmake --preset "$1" >/dev/null &&
            cmake --build --preset "$1" --parallel "$(nproc)"
    )
}

# The .deb recipe, the one the README shows and the one scripts/release and
# `scripts/cross program` build their packages by:
#   deb_package ARCH SOURCE BUILD LOG [cmake options...]
# configures SOURCE in BUILD with Debian's compiler and linker flags for ARCH
# (every hardening on) and without the tests and benchmarks, builds the
# program and its documents, packs them with cpack into BUILD/out, and runs
# lintian on the package: informational and pedantic tags shown, errors and
# warnings failing. The build's path is taken out of the program
# (-ffile-prefix-map=SOURCE=.). The flags go in as cache entries, so that a
# kept build tree takes them too (CMake reads CXXFLAGS and LDFLAGS only when it
# first configures a tree). A cross build adds its toolchain file among the
# options, and sets for cpack's dpkg-shlibdeps whatever it needs in the
# environment. Time stamps: the caller's SOURCE_DATE_EPOCH. The build's output
# goes to LOG, the last lines of it to stderr when a step fails; returns
# non-zero then. Once cpack has made the package, its path is in
# deb_package_file, even when lintian fails on it.
deb_package() {
    local arch=$1 src=$2 build=$3 log=$4
    shift 4
    deb_package_file=
    local cxxflags ldflags
    cxxflags="$(deb_buildflags "$arch" CXXFLAGS) $(deb_buildflags "$arch" CPPFLAGS) -ffile-prefix-map=$src=."
    ldflags=$(deb_buildflags "$arch" LDFLAGS)
    mkdir -p "$build"
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCOATWISE_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
        -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE="$arch" "$@" >"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        return 1
    }
    nice -n 10 cmake --build "$build" --parallel 2 --target coatwise coatwise_documents >>"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        return 1
    }
    # cpack gives the .deb's own members (debian-binary, control.tar.gz,
    # data.tar.gz) the modes of the files it wrote them from: the umask's.
    rm -rf "$build/out"
    (umask 022 && cd "$build" && cpack -G DEB -B "$build/out" >>"$log" 2>&1) || {
        tail -n 40 "$log" >&2
        return 1
    }
    local deb
    deb=$(ls "$build"/out/*.deb)
    deb_package_file=$deb
    local lintian_rc=0
    lintian --no-cfg --fail-on error,warning --display-info --pedantic "$deb" >"$build/lintian.txt" 2>&1 ||
        lintian_rc=$?
    sed 's/^/   lintian: /' "$build/lintian.txt"
    if [ "$lintian_rc" != 0 ]; then
        echo "   lintian: FAILED on $(basename "$deb")" >&2
        return 1
    fi
    echo "   lintian: no error, no warning"
}

# deb_buildflags ARCH NAME: Debian's NAME flags (CXXFLAGS, CPPFLAGS, LDFLAGS)
# for ARCH, every hardening on.
deb_buildflags() {
    DEB_HOST_ARCH=$1 DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$2"
}
