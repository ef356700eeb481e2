# Shared by the tests in this folder: a fresh home and working folder, and
# the failure count. Sourced, not run.
set -u
# autopkgtest runs the tests from the top of the source tree.
srcdir=$PWD
work=${AUTOPKGTEST_TMP:-$(mktemp -d)}
export HOME=$work/home
mkdir -p "$HOME" "$work/here"
# A user with no list of their own, outside any desktop, and no list in the
# working folder: the shipped list is the one found.
unset XDG_DATA_HOME XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_DATA_DIRS=/usr/local/share:/usr/share
shipped=/usr/share/quillovar/Surges.txt
cd "$work/here" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
