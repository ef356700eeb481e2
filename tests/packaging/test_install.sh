#!/usr/bin/env bash
# `cmake --install` lays out a desktop program: the files it should and no
# others, an entry that starts a program that finds its own list wherever the
# prefix is, and validated metadata. Usage: test_install.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check_start_from_entry PREFIXDIR: run the entry's Exec from a folder with
# no list and for a user with none, as a desktop may, and see that the
# program reads the list installed under its own prefix.
check_start_from_entry() {
  local entry=$1/share/applications/$APP_ID.desktop program status effects list=$1/share/quillovar/Surges.txt
  program=$1/bin/$(desktop_key "$entry" Exec)
  mkdir -p "$work/nowhere" "$work/home"
  run() { (cd "$work/nowhere" && env -u XDG_DATA_HOME HOME="$work/home" XDG_DATA_DIRS="$work/no-lists" "$program" "$@"); }
  run check >"$work/check.out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "'quillovar check' exits $status: $(cat "$work/check.out")"
  [ "$(head -n 1 "$work/check.out")" = "Checking $list (the list shipped with the program)" ] ||
    fail "'quillovar check' does not check the installed list: $(head -n 1 "$work/check.out")"

  effects=$(run roll --seed 1 --count 50 2>"$work/roll.err" | sed -n 's/^Effect: //p')
  [ -s "$work/roll.err" ] && fail "'quillovar roll' complains: $(cat "$work/roll.err")"
  # Most entries of the list have no placeholders, so fifty surges show some
  # of them word for word.
  sed 's/^[0-9]* //' "$list" | tr -d '\r' >"$work/templates"
  grep -qxFf <(printf '%s\n' "$effects") "$work/templates" ||
    fail "none of 50 surges rolled has an effect from the installed list"
}

# name    prefix         DESTDIR
cases=(
  "prefix  $work/prefix  -"
  "staged  /usr          $work/stage"
)
for row in "${cases[@]}"; do
  read -r name prefix destdir <<<"$row"
  echo "== install: $name"
  if [ "$destdir" = - ]; then
    root=$prefix lead= tree=$prefix
    cmake --install "$build" --prefix "$prefix" >"$work/$name.log" 2>&1
  else
    # Staged as a packager does: everything must land under the prefix.
    root=$destdir lead=${prefix#/}/ tree=$destdir$prefix
    DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" >"$work/$name.log" 2>&1
  fi || { fail "$name: cmake --install failed"; cat "$work/$name.log" >&2; continue; }

  check_listing "the $name install" "$lead" < <(cd "$root" && find . ! -type d | sed 's|^\./||')
  check_tree "$tree" "$version"
  # Only a tree at its final place can be started.
  [ "$destdir" = - ] && check_start_from_entry "$tree"
done
finish
