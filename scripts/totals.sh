# shellcheck shell=bash
# A run's totals, read from its output and written as one line: shared by
# scripts/test, the build farm's run in scripts/fresh-debian and .ci/run,
# which adds up the lines of the others. Sourced, not run.

# run_totals KIND LOG: "PASSED FAILED" of the run whose output LOG holds;
# nothing, and status 1, where LOG holds no totals of that kind.
#   ctest    ctest's last summary ("95% tests passed, 2 tests failed out of
#            40"); a skipped test counts as passed, as in ctest's own percentage
#   gtest    summed over the GoogleTest programs in LOG: the tests that ran
#            less those that failed (a skipped test counts as passed)
#   gtest-passed
#            the same, but a skipped test counts neither way; a LOG with no
#            GoogleTest summary is "0 0"
#   tests    the last line that tests_line wrote
run_totals() {
    local kind=$1 log=$2 line ran good bad
    case $kind in
    ctest)
        line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" 2>/dev/null | tail -n 1 || true)
        [ -n "$line" ] || return 1
        bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed.*/\1/')
        ran=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
        echo "$((ran - bad)) $bad"
        ;;
    gtest | gtest-passed)
        bad=$(sed -n -E 's/^ *([0-9]+) FAILED TESTS?$/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
        if [ "$kind" = gtest ]; then
            ran=$(sed -n -E 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$log" |
                awk '{ n += $1 } END { if (NR) print n }')
            [ -n "$ran" ] || return 1
            echo "$((ran - bad)) $bad"
        else
            good=$(sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\./\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
            echo "$good $bad"
        fi
        ;;
    tests)
        line=$(grep -E '^tests: [0-9]+ passed, [0-9]+ failed$' "$log" 2>/dev/null | tail -n 1 || true)
        [ -n "$line" ] || return 1
        echo "$line" | sed -E 's/^tests: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/'
        ;;
    *)
        echo "run_totals: no such kind of totals: $kind" >&2
        return 2
        ;;
    esac
}

# tests_line PASSED FAILED: the totals as CI reads them.
tests_line() {
    echo "tests: $1 passed, $2 failed"
}
