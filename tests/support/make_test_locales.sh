#!/bin/sh
# make_test_locales.sh DIR LOCALE...
# Compiles the locales the tests switch between into DIR with localedef, so
# that the tests need neither root nor the system's generated locales: a
# build farm has C.UTF-8 alone. ctest points LOCPATH at DIR only when DIR/complete
# exists, that is when every locale compiled; otherwise the tests use the
# system's locales and skip, naming the locale, where one is missing.
# localedef reads the locales' sources from Debian's `locales` package.
set -u
dir=$1
shift
rm -rf "$dir"
mkdir -p "$dir"
# With LOCPATH set, glibc looks for every locale there, C.UTF-8 included.
for c in /usr/lib/locale/C.utf8 /usr/lib/locale/C.UTF-8; do
    [ -d "$c" ] && ln -s "$c" "$dir/C.utf8" && break
done
command -v localedef >/dev/null 2>&1 || {
    echo "test locales: no localedef; the tests use the system's locales"
    exit 0
}
missing=
for name in "$@"; do
    # -c: a locale's harmless warnings (ps_AF has some) must not lose it.
    localedef -c --no-archive -i "${name%%.*}" -f "${name#*.}" "$dir/$name" >"$dir/$name.log" 2>&1
    if [ -f "$dir/$name/LC_NUMERIC" ]; then
        rm -f "$dir/$name.log"
    else
        missing="$missing $name"
    fi
done
if [ -n "$missing" ]; then
    echo "test locales: localedef could not make$missing (see $dir/*.log; Debian's locales package has their sources); the tests use the system's locales"
    exit 0
fi
: >"$dir/complete"
