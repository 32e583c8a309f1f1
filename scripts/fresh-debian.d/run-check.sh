#!/usr/bin/env bash
# What scripts/fresh-debian runs inside the fresh system for `run`, from the
# top of the clone. scripts/run exits 1 both when it cannot build and when
# there is no display, so its message tells them apart.
scripts/run 2>&1 | tee run.log
rc=${PIPESTATUS[0]}
if [ "$rc" != 1 ] || ! grep -q "^No display: Coatwise is a desktop program" run.log; then
    echo "fresh-debian: scripts/run exited with $rc without saying how to start the program without a display"
    exit 1
fi
QT_QPA_PLATFORM=offscreen timeout 5 build/coatwise
rc=$?
if [ "$rc" != 124 ]; then
    echo "fresh-debian: build/coatwise ended with $rc on the offscreen platform instead of staying up"
    exit 1
fi
echo "fresh-debian: scripts/run built the program and said how to start it; the program stays up offscreen"
# The other commands install more; each of their packages must be one this
# release has, under that name (a simulated install resolves them all).
source scripts/setup.sh
if ! apt-get install -s -qq --no-install-recommends "${coatwise_test_packages[@]}" \
    "${coatwise_release_packages[@]}" "${coatwise_installed_test_packages[@]}" \
    "${coatwise_cross_program_packages[@]}" >apt.log 2>&1; then
    cat apt.log
    echo "fresh-debian: the package lists name a package this release does not have"
    exit 1
fi
echo "fresh-debian: every package the scripts name is one this release has"
