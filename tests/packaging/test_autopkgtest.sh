#!/usr/bin/env bash
# debian/tests, run as Debian's CI runs them: autopkgtest on the .changes
# that scripts/package.sh built (its source package and its .deb), with the
# null runner, that is on this machine. autopkgtest installs the package and
# what the tests depend on and leaves them there; this test removes again
# every package that was not installed before.
# Needs root and a machine without a quillovar package of its own.
# Usage: test_autopkgtest.sh DEBDIR VERSION
set -u
debs=$1 version=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: autopkgtest's null runner installs packages, which needs root"
  exit 77
fi
command -v autopkgtest >/dev/null || { echo "FAIL: autopkgtest is not installed (scripts/setup.sh installs it)"; exit 1; }
if dpkg-query -W -f='${Status}' quillovar 2>/dev/null | grep -q 'installed'; then
  echo "skipped: a quillovar package is installed here already, and this test leaves it alone"
  exit 77
fi
changes=$debs/quillovar_${version}_$(dpkg --print-architecture).changes
[ -f "$changes" ] || { echo "FAIL: no $(basename "$changes") in $debs"; exit 1; }

work=$(mktemp -d)
installed_packages() {
  dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | awk '$1 == "installed" { print $2 }' | LC_ALL=C sort
}
installed_packages >"$work/before"
cleanup() {
  local added
  added=$(LC_ALL=C comm -13 "$work/before" <(installed_packages))
  if [ -n "$added" ]; then
    echo "== removing what autopkgtest installed: $(echo $added)"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 $added >"$work/purge.log" 2>&1 ||
      { cat "$work/purge.log"; echo "FAIL: could not remove $added"; status=1; }
  fi
  rm -rf "$work"
  exit "$status"
}
status=1
trap cleanup EXIT

# Exit status 0: every test passed; 2: some were skipped; anything else: a
# failure (4), a test bed failure (16) or bad usage (12).
autopkgtest --output-dir "$work/out" "$changes" -- null >"$work/autopkgtest.log" 2>&1
status=$?
cat "$work/autopkgtest.log"
echo "== summary"
cat "$work/out/summary" 2>/dev/null
if [ "$status" -ne 0 ]; then
  echo "FAIL: autopkgtest exits $status"
  status=1
elif ! grep -q . "$work/out/summary" 2>/dev/null || grep -qv ' PASS$' "$work/out/summary"; then
  echo "FAIL: not every test passed"
  status=1
else
  echo "all of debian/tests passed"
fi
