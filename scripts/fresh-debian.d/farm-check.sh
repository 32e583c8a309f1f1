#!/usr/bin/env bash
# What scripts/fresh-debian runs inside the fresh system for `farm`, from the
# top of the clone: a packager's build dependencies installed by root, then
# the source archive in /build configured, built and tested by nobody, with
# nothing from this environment: no locale but C.UTF-8 (none is generated),
# no display, no home, and a network namespace of its own with no interface
# up. The tests make what they need themselves or skip; at the end, one line
# for each skipped test with what it said.
set -e
source scripts/setup.sh
source scripts/totals.sh
install_packages "${coatwise_run_packages[@]}" "${coatwise_test_packages[@]}" >/dev/null
echo "fresh-debian: locales on this system: $(locale -a | tr "\n" " ")"
chown -R nobody:nogroup /build
set +e
# shellcheck disable=SC2016
unshare --net -- setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    env -i HOME=/nonexistent PATH=/usr/bin:/bin LANG=C.UTF-8 bash -c '
        cd /build &&
        cmake -S coatwise -B build -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON >configure.log &&
        cmake --build build --parallel $(nproc) >build.log 2>&1 || { tail -n 50 build.log; exit 1; }
        ctest --test-dir build --output-on-failure --timeout 600 --parallel $(nproc) 2>&1 | tee ctest.log
        exit ${PIPESTATUS[0]}
    '
rc=$?
set -e
[ -f /build/ctest.log ] && scripts/skipped-tests /build/build /build/ctest.log
# The totals in the form .ci/run adds up (a skipped test counts as passed, as
# in ctest's own percentage).
if totals=$(run_totals ctest /build/ctest.log); then
    read -r passed failed <<<"$totals"
    tests_line "$passed" "$failed"
fi
exit $rc
