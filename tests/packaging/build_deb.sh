#!/usr/bin/env bash
# Builds the Debian package that the other packaging tests check, with
# scripts/package.sh, into OUTDIR. Unless DEB_BUILD_OPTIONS says otherwise,
# with nocheck: the suite this runs in has the tests.
# Usage: build_deb.sh SOURCE_DIR OUTDIR
set -u
source=$1 out=$2
for tool in dpkg-buildpackage dh; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck}
echo "DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS"
start=$SECONDS
"$source/scripts/package.sh" "$out" || exit 1
echo "built in $((SECONDS - start)) s"
