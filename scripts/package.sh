#!/bin/bash
# Builds the Debian package, source and binary, with dpkg-buildpackage from a
# copy of the work tree, so that nothing is written beside the checkout and
# the checkout need not be clean or committed:
#
#   scripts/package.sh [--as USER] [OUTDIR]
#
# The copy holds the files git knows of and the new ones it does not ignore,
# as they are in the work tree. OUTDIR (by default build-deb/ in the
# checkout) receives the .dsc, the source tarball, the .deb and its -dbgsym
# .ddeb, the .buildinfo, the .changes and build.log; what it held before goes.
# DEB_BUILD_OPTIONS is passed on (nocheck leaves out the tests, parallel=N
# sets the jobs, by default one a core). --as USER (as root) builds as that
# user, in a home of its own and with an environment of its own.
# SOURCE_DATE_EPOCH always comes from debian/changelog.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
as=
if [[ ${1:-} == --as ]]; then
    as=${2:?--as needs a user}
    shift 2
fi
out=${1:-$root/build-deb}

for tool in dpkg-buildpackage dpkg-parsechangelog git; do
    command -v "$tool" >/dev/null || {
        echo "package.sh: $tool is not installed (scripts/setup.sh installs it)" >&2
        exit 1
    }
done
if [[ -n $as ]] && [[ $(id -u) -ne 0 ]]; then
    echo "package.sh: --as $as needs root" >&2
    exit 1
fi
git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
    echo "package.sh: $root is not a git work tree, so there is no telling its files from build output" >&2
    exit 1
}

name=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/$name-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/$name-$version
mkdir "$src"

# The files of the work tree; a tracked file deleted there stays out.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        [[ -e $file || -L $file ]] && printf '%s\0' "$file"
    done | tar -c -f - --null --no-recursion --files-from=-) | tar -C "$src" -xf -

unset SOURCE_DATE_EPOCH
build=(dpkg-buildpackage -us -uc -Jauto)
if [[ -n $as ]]; then
    uid=$(id -u "$as")
    gid=$(id -g "$as")
    mkdir "$work/home"
    chown -R "$uid:$gid" "$work"
    build=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" USER="$as" LOGNAME="$as"
        LC_ALL="${LC_ALL:-C.UTF-8}" TZ="${TZ:-UTC}" DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}"
        setpriv --reuid="$uid" --regid="$gid" --clear-groups "${build[@]}")
fi

log=$work/build.log
echo "package.sh: building $name $version in $src${as:+ as $as}"
if ! (cd "$src" && "${build[@]}") >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "package.sh: dpkg-buildpackage failed (the whole log is above, cut to its end)" >&2
    exit 1
fi

# What the build made is what its .changes lists, and the .changes itself.
changes=$work/${name}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
[[ -f $changes ]] || {
    echo "package.sh: dpkg-buildpackage made no $(basename "$changes")" >&2
    exit 1
}
made=("$changes")
while read -r _ _ _ _ file; do
    made+=("$work/$file")
done < <(sed -n '/^Files:/,/^[^ ]/{/^ /p}' "$changes")
rm -rf "$out"
mkdir -p "$out"
cp "${made[@]}" "$log" "$out/"
echo "package.sh: $(cd "$out" && ls | tr '\n' ' ')in $out"
