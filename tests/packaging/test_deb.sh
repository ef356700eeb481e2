#!/usr/bin/env bash
# The Debian package that scripts/package.sh built: the source package's and
# the .deb's control fields, the .deb's files and the same installed layout
# as `cmake --install` for the prefix /usr; the hardening flags in every
# compile and link of the build log (blhc) and in the program
# (hardening-check); and lintian's verdict on the .changes, source and
# binary: no error, no warning, no hardening tag.
# Usage: test_deb.sh DEBDIR VERSION
set -u
debs=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"

for tool in dpkg-deb dpkg-architecture; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed (dpkg-dev)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$debs/quillovar_${version}_$arch.deb
changes=$debs/quillovar_${version}_$arch.changes
dsc=$debs/quillovar_$version.dsc
for file in "$deb" "$changes" "$dsc" "$debs/build.log"; do
  [ -f "$file" ] || { fail "no $(basename "$file") in $debs: $(ls "$debs" 2>&1)"; finish; }
done

# control_field FILE FIELD: a field of a .dsc or a .changes (first line only).
control_field() {
  awk -v want="$2:" '$1 == want { sub(/^[^:]*: */, ""); print; exit }' "$1"
}

# file  field               what it must be (a shell pattern)
fields=(
  "deb  Package             quillovar"
  "deb  Version             $version"
  "deb  Architecture        $arch"
  "deb  Section             utils"
  "deb  Priority            optional"
  "deb  Maintainer          *<*@*>"
  "deb  Recommends          xdg-utils"
  "deb  Description         ?*"
  "dsc  Format              3.0 (native)"
  "dsc  Standards-Version   4.6.2"
  "dsc  Testsuite           autopkgtest"
  "dsc  Build-Depends       debhelper-compat (= 13), cmake (>= 3.25), *"
)
for row in "${fields[@]}"; do
  read -r file field pattern <<<"$row"
  case $file in
    deb) value=$(dpkg-deb -f "$deb" "$field") ;;
    dsc) value=$(control_field "$dsc" "$field") ;;
  esac
  # shellcheck disable=SC2053
  [[ $value == $pattern ]] || fail "$file: $field is '$value', expected $pattern"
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

# The package holds lintian's overrides besides what an install lays out.
EXPECTED_FILES+=(share/lintian/overrides/quillovar)
check_listing "the .deb" usr/ < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||')

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr" "$version"
program=$work/root/usr/bin/quillovar

# SDL stays out of the program's start-up: the loader does not bring it in.
if readelf -d "$program" | grep -q 'NEEDED.*libSDL2'; then
  fail "usr/bin/quillovar links libSDL2 at load time"
fi

# dpkg-buildflags' flags, hardening=+all, in every compile and every link.
if command -v blhc >/dev/null; then
  echo "== blhc"
  # Without CMake's progress lines: with parallel jobs a "Building CXX
  # object" line can stand far from its command, which blhc then takes for
  # a build that hides its commands. Every command is still there for it.
  commands=$(mktemp)
  grep -v -E '^\[ *[0-9]+%\] (Building|Linking) ' "$debs/build.log" >"$commands"
  report=$(blhc --debian --all "$commands" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$report" ] || fail "blhc finds compiles or links without the flags (status $status):
$report"
  rm -f "$commands"
else
  fail "blhc is not installed (scripts/setup.sh installs it)"
fi

# What the program shows of them. Two lines are read with care:
# - hardening-check finds stack clash protection only by the probe loop that
#   GCC writes for a stack allocation of variable size, which the program has
#   none of; it says "unknown" then. The flag must be in every compile.
# - Control-flow protection (IBT, SHSTK) is marked only when every object
#   linked is; Debian 12's C library start files (Scrt1.o, crti.o, crtn.o)
#   are not, so no program linked on Debian 12 has the mark, whatever it is
#   compiled with. (The linker's -z ibt -z shstk would set it by force, and
#   so claim branch tracking for crti.o's _init, which the loader calls
#   indirectly and which has no ENDBR64.) It may say "no" only while that
#   holds; on amd64 the flag must be in every compile all the same, so that
#   the program's own code has the protection.
compiles=$(grep -E '/usr/bin/c\+\+ .* -c ' "$debs/build.log" | grep -v -- ' -dM -E ')
[ -n "$compiles" ] || fail "the build log shows no compile"
# (debian/rules adds them on these CPUs.)
cpu=$(dpkg-architecture -qDEB_HOST_ARCH_CPU)
if [[ " amd64 arm64 i386 ppc64el s390x " == *" $cpu "* ]]; then
  without=$(grep -vc -- '-fstack-clash-protection' <<<"$compiles")
  [ "$without" -eq 0 ] || fail "$without compile(s) without -fstack-clash-protection"
fi
if [[ $cpu == amd64 ]]; then
  without=$(grep -vc -- '-fcf-protection' <<<"$compiles")
  [ "$without" -eq 0 ] || fail "$without compile(s) without -fcf-protection"
fi
if command -v hardening-check >/dev/null; then
  echo "== hardening-check"
  hardening-check "$program" >"$work/hardening.out" 2>&1
  cat "$work/hardening.out"
  start_files_marked=1
  for file in Scrt1.o crti.o crtn.o; do
    readelf -n "$(gcc -print-file-name=$file)" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK' || start_files_marked=
  done
  while IFS=: read -r name verdict; do
    verdict=${verdict# }
    name=${name# }
    case $verdict in yes*) continue ;; esac
    case $name in
      "Stack clash protection") [[ $verdict == unknown* ]] && continue ;;
      "Control flow integrity") [[ $verdict == no* && -z $start_files_marked ]] && continue ;;
    esac
    fail "hardening-check: $name: $verdict"
  done < <(sed 1d "$work/hardening.out")
  [ "$(sed 1d "$work/hardening.out" | wc -l)" -ge 5 ] || fail "hardening-check printed too little"
else
  fail "hardening-check is not installed (devscripts; scripts/setup.sh installs it)"
fi

# Lintian on the .changes, the source package and the binary ones, with its
# pedantic and informational tags shown too; errors and warnings fail the
# test, and so does any hardening tag at any level.
if command -v lintian >/dev/null; then
  echo "== lintian $(lintian --version | awk '{ print $2 }')"
  lintian --pedantic --display-info --fail-on error,warning "$changes" >"$work/lintian.out" 2>&1
  status=$?
  grep -v '^running with root privileges' "$work/lintian.out"
  [ "$status" -eq 0 ] || fail "lintian finds errors or warnings (status $status)"
  grep -q '^[EW]: ' "$work/lintian.out" && fail "lintian reports errors or warnings"
  grep -q ' hardening-' "$work/lintian.out" && fail "lintian reports a hardening tag"
else
  fail "lintian is not installed (scripts/setup.sh installs it)"
fi
finish
