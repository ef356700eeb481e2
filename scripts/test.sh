#!/bin/bash
# Sets up, checks the format, builds and runs every test: the suite in
# build/, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/, and a bounded run of each fuzz target.  The test builds stop
# on any compiler warning.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
"$root/scripts/format.sh"

"$root/scripts/build.sh" "$root/build" -DQUILLOVAR_WERROR=ON
ctest --test-dir "$root/build" -j"$jobs" --output-on-failure -LE packaging

"$root/scripts/build.sh" "$root/build-asan" -DQUILLOVAR_SANITIZE=ON -DQUILLOVAR_WERROR=ON -DQUILLOVAR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
    ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure -LE packaging

if [[ -x $root/scripts/fuzz.sh ]]; then
    "$root/scripts/fuzz.sh" --ci
fi

# ---- The Debian package -----------------------------------------------------
# Built with dpkg-buildpackage from a copy of the tree, without its build-time
# tests (the suite has run above), then checked: lintian, the hardening
# flags, the installed layout, install, upgrade and purge, autopkgtest, and a
# second build compared byte for byte. Also the plain cmake --install.
DEB_BUILD_OPTIONS=nocheck ctest --test-dir "$root/build" -j"$jobs" --output-on-failure -L packaging
# ---- end of The Debian package ----------------------------------------------

# ---- In the browser --------------------------------------------------------
# The core's tests as WebAssembly under node, then the page in headless
# Chromium and Firefox ESR, with the command line built above as the oracle.
"$root/scripts/web.sh" --build-only
cmake --build "$root/build-web" -j"$jobs"
ctest --test-dir "$root/build-web" -j"$jobs" --output-on-failure
"$root/tests/web/run.sh" "$root/build/app/quillovar" "$root/build-web/site"
# ---- end of In the browser ---------------------------------------------------

echo "All tests passed."
