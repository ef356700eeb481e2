#!/usr/bin/env bash
# The .deb that scripts/package.sh built, on this very machine: installed as
# the README says (apt install ./quillovar_VERSION_ARCH.deb), used by an
# ordinary user who makes and changes a list of their own with `quillovar
# edit`, installed again as an upgrade does, then removed and purged. The
# user's list is unchanged throughout, and it is the list the program uses.
# Needs root and a machine without a quillovar package of its own.
# Usage: test_dpkg.sh DEBDIR VERSION
set -u
debs=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
for tool in dpkg dpkg-deb apt-get setpriv; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if dpkg-query -W -f='${Status}' quillovar 2>/dev/null | grep -q 'installed'; then
  echo "skipped: a quillovar package is installed here already, and this test leaves it alone"
  exit 77
fi

work=$(mktemp -d)
installed=
cleanup() {
  [ -n "$installed" ] && dpkg_run --purge quillovar >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg_run ARGS...: dpkg, waiting while another package tool holds its lock.
dpkg_run() {
  local i status
  for i in $(seq 1 90); do
    DEBIAN_FRONTEND=noninteractive dpkg "$@" >"$work/dpkg.log" 2>&1
    status=$?
    grep -q 'dpkg frontend lock\|lock-frontend\|dpkg status database is locked' "$work/dpkg.log" || break
    sleep 2
  done
  [ "$status" -eq 0 ] || cat "$work/dpkg.log" >&2
  return "$status"
}

deb=$debs/quillovar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $(basename "$deb") in $debs"; finish; }

# The user: nobody's ids, with a home of their own in the scratch folder.
uid=65534 gid=65534
home=$work/home
chmod 755 "$work"
mkdir "$home"
chown "$uid:$gid" "$home"
own=$home/.local/share/quillovar/Surges.txt
# as_user ARGS...: ARGS as that user, in their home, with a plain session's
# environment and no display.
as_user() {
  (cd "$home" && env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" LC_ALL=C.UTF-8 \
    setpriv --reuid=$uid --regid=$gid --clear-groups "$@")
}

# fingerprint FILE: what must not change: content, owner, mode, modification time.
fingerprint() {
  stat -c '%U:%G %a %Y' "$1" && sha256sum <"$1"
}

# uses_own_list WHEN: roll and check read the user's list.
uses_own_list() {
  [ "$(as_user quillovar check 2>&1 | head -n 1)" = "Checking $own (your own list)" ] ||
    fail "$1: check does not read the user's list: $(as_user quillovar check 2>&1 | head -n 1)"
  as_user quillovar roll --count 60 | grep -qx "Effect: The game master's own surge." ||
    fail "$1: roll does not use the user's list"
}

# apt brings in what the package depends on; here all of it is installed
# already, and nothing it only recommends is added to this machine.
echo "== apt-get install ./$(basename "$deb")"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
  "$(realpath "$deb")" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install failed"; finish; }
[ -x /usr/bin/quillovar ] || fail "no /usr/bin/quillovar after dpkg -i"
[ "$(as_user quillovar check 2>&1 | head -n 1)" = "Checking /usr/share/quillovar/Surges.txt (the list shipped with the program)" ] ||
  fail "a user without a list does not get the shipped one: $(as_user quillovar check 2>&1 | head -n 1)"

echo "== quillovar edit, as an ordinary user"
out=$(as_user quillovar edit 2>"$work/edit.err")
status=$?
[ "$status" -eq 0 ] || fail "quillovar edit exits $status: $(cat "$work/edit.err")"
[ "$out" = "$own" ] || fail "quillovar edit printed '$out', expected $own"
cmp -s "$own" /usr/share/quillovar/Surges.txt || fail "the user's new list is not a copy of the shipped one"
[ "$(stat -c %u "$own")" = "$uid" ] || fail "the user's list does not belong to the user"

# The user makes the list their own.
as_user sh -c 'printf "0001 The game master'"'"'s own surge.\r\n" >"$1"' sh "$own" || fail "the user cannot write their list"
before=$(fingerprint "$own")
uses_own_list "after editing"
out=$(as_user quillovar edit 2>&1) || fail "a second quillovar edit fails: $out"
[ "$(fingerprint "$own")" = "$before" ] || fail "a second quillovar edit changed the list"

echo "== dpkg -i again, as an upgrade does"
sleep 1 # a rewrite would show in the modification time
dpkg_run -i "$deb" || fail "reinstalling failed"
[ "$(fingerprint "$own")" = "$before" ] || fail "reinstalling the package changed the user's list"
uses_own_list "after reinstalling"

echo "== dpkg -r, then dpkg -P"
dpkg_run -r quillovar || fail "dpkg -r failed"
[ "$(fingerprint "$own")" = "$before" ] || fail "removing the package changed the user's list"
[ -e /usr/bin/quillovar ] && fail "/usr/bin/quillovar is still there after dpkg -r"
[ -e /usr/share/quillovar ] && fail "/usr/share/quillovar is still there after dpkg -r"
dpkg_run -P quillovar || fail "dpkg -P failed"
installed=
[ "$(fingerprint "$own")" = "$before" ] || fail "purging the package changed the user's list"
finish
