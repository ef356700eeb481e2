#!/usr/bin/env bash
# The package builds reproducibly: the same source tree, built again with
# scripts/package.sh in another folder, later, as another user (nobody,
# when this runs as root), under another host name, time zone, locale and
# umask, gives binary packages identical byte for byte to those in DEBDIR.
# On a difference, diffoscope shows it. SOURCE_DATE_EPOCH, which dates every
# file in the packages, comes from debian/changelog.
# Usage: test_reproducible.sh DEBDIR VERSION
set -u
debs=$1 version=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

arch=$(dpkg --print-architecture)
changes=$debs/quillovar_${version}_$arch.changes
[ -f "$changes" ] || { echo "FAIL: no $(basename "$changes") in $debs"; exit 1; }
# The binary packages of the first build, as its .changes lists them.
mapfile -t packages < <(sed -n '/^Files:/,/^[^ ]/{/^ /p}' "$changes" | awk '$5 ~ /\.d?deb$/ { print $5 }')
[ "${#packages[@]}" -gt 0 ] || { echo "FAIL: $changes lists no binary package"; exit 1; }

# SOURCE_DATE_EPOCH: the changelog's date, recorded as such in the build's
# .buildinfo, and the time of every file in the packages.
epoch=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)
recorded=$(sed -n 's/^ SOURCE_DATE_EPOCH="\([0-9]*\)"$/\1/p' "$debs/quillovar_${version}_$arch.buildinfo")
[ "$recorded" = "$epoch" ] || fail "the build ran with SOURCE_DATE_EPOCH '$recorded', the changelog says $epoch"
for package in "${packages[@]}"; do
  times=$(dpkg-deb --fsys-tarfile "$debs/$package" | tar -tv --numeric-owner --full-time --utc | awk '{ print $4 " " $5 }' | sort -u)
  [ "$times" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] || fail "$package holds files of other times: $(echo $times)"
done

work=$(mktemp -d /var/tmp/quillovar-second-build.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/a/much/longer/folder" "$work/out"

second=(env TMPDIR="$work/a/much/longer/folder" TZ=Etc/GMT-14 LC_ALL=C "$root/scripts/package.sh")
how="in $work/a/much/longer/folder, TZ=Etc/GMT-14, LC_ALL=C, umask 0002"
if [ "$(id -u)" -eq 0 ]; then
  second+=(--as nobody)
  how+=", as nobody"
  chmod 1777 "$work/a/much/longer/folder"
  # A host name of its own, in a namespace of its own, where one can be had.
  if unshare --uts true 2>/dev/null; then
    second=(unshare --uts sh -c 'hostname quillovar-second-build && exec "$@"' sh "${second[@]}")
    how+=", on host quillovar-second-build"
  fi
else
  echo "note: not root, so the second build runs as the same user ($(id -un))"
fi
echo "== the second build: $how"
start=$SECONDS
(umask 0002 && DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck} "${second[@]}" "$work/out") || {
  echo "FAIL: the second build failed"
  exit 1
}
echo "built in $((SECONDS - start)) s"

for package in "${packages[@]}"; do
  if [ ! -f "$work/out/$package" ]; then
    fail "the second build made no $package"
  elif cmp -s "$debs/$package" "$work/out/$package"; then
    echo "identical: $package ($(sha256sum <"$debs/$package" | cut -c1-16)...)"
  else
    fail "$package differs between the two builds"
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$debs/$package" "$work/out/$package" 2>&1 | head -n 2000
    else
      echo "(diffoscope is not installed: scripts/setup.sh installs it)"
    fi
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed: ${#packages[@]} package(s) identical"
