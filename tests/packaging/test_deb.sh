#!/usr/bin/env bash
# The .deb that CPack makes from the build tree: its control fields, its files,
# the same installed layout as `cmake --install` for the prefix /usr, and
# lintian's verdict: no error and no warning.
# Usage: test_deb.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: $tool is not installed (dpkg-dev)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CPack first brings the build tree up to date, as it always does, then
# stages the install in the output folder.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  for log in "$work"/out/_CPack_Packages/*/DEB/*.log; do
    [ -f "$log" ] && tail -n 30 "$log" >&2
  done
  fail "cpack -G DEB failed"
  finish
fi

deb=$work/out/quillovar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"; finish; }

# field   what it must be (a shell pattern)
fields=(
  "Package       quillovar"
  "Version       $version"
  "Section       utils"
  "Maintainer    *<*@*>"
  "Description   ?*"
)
for row in "${fields[@]}"; do
  read -r field pattern <<<"$row"
  value=$(dpkg-deb -f "$deb" "$field")
  # shellcheck disable=SC2053
  [[ $value == $pattern ]] || fail "$field is '$value', expected $pattern"
done

# The window needs Qt (found by dpkg-shlibdeps), SDL (opened at run time, so
# named by the package itself), the font it substitutes for Verdana, and Qt's
# Wayland platform (a plugin, loaded by name).
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libsdl2 fonts-dejavu-core qt6-wayland; do
  case ", $depends" in
    *", $package"*) ;;
    *) fail "Depends does not name $package: $depends" ;;
  esac
done

check_listing "the .deb" usr/ < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||')

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr" "$version"

# SDL stays out of the program's start-up: the loader does not bring it in.
if readelf -d "$work/root/usr/bin/quillovar" | grep -q 'NEEDED.*libSDL2'; then
  fail "usr/bin/quillovar links libSDL2 at load time"
fi

# Lintian, with its pedantic and informational tags shown too; errors and
# warnings fail the test.
if command -v lintian >/dev/null; then
  echo "== lintian $(lintian --version | awk '{ print $2 }')"
  lintian --display-info --pedantic --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1
  status=$?
  cat "$work/lintian.out"
  [ "$status" -eq 0 ] || fail "lintian finds errors or warnings (status $status)"
  grep -q '^[EW]: ' "$work/lintian.out" && fail "lintian reports errors or warnings"
else
  fail "lintian is not installed (scripts/setup.sh installs it)"
fi
finish
