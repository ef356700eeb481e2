#!/usr/bin/env bash
# `cmake --install` lays out a desktop program: the files it should and no
# others, an entry that starts the program where its effect list is, and
# validated metadata. Usage: test_install.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check_start_from_entry PREFIXDIR: run the entry's Exec in its Path, as a
# desktop does, and see that the program reads the installed list.
check_start_from_entry() {
  local entry=$1/share/applications/$APP_ID.desktop path program status effects
  path=$(desktop_key "$entry" Path)
  program=$1/bin/$(desktop_key "$entry" Exec)
  (cd "$path" && "$program" check) >"$work/check.out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "'quillovar check' in $path exits $status: $(cat "$work/check.out")"

  effects=$(cd "$path" && "$program" roll --seed 1 --count 50 2>"$work/roll.err" | sed -n 's/^Effect: //p')
  [ -s "$work/roll.err" ] && fail "'quillovar roll' in $path complains: $(cat "$work/roll.err")"
  # Most entries of the list have no placeholders, so fifty surges show some
  # of them word for word.
  sed 's/^[0-9]* //' "$path/Surges.txt" | tr -d '\r' >"$work/templates"
  grep -qxFf <(printf '%s\n' "$effects") "$work/templates" ||
    fail "none of 50 surges rolled in $path has an effect from the installed list"
}

# name    prefix         DESTDIR        the final data folder
cases=(
  "prefix  $work/prefix  -            $work/prefix/share/quillovar"
  "staged  /usr          $work/stage  /usr/share/quillovar"
)
for row in "${cases[@]}"; do
  read -r name prefix destdir datadir <<<"$row"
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
  check_tree "$tree" "$datadir" "$version"
  # Only a tree at its final place can be started.
  [ "$destdir" = - ] && check_start_from_entry "$tree"
done
finish
