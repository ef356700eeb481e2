# Checks shared by the install and the .deb tests: what an installed Quillovar
# looks like, wherever it was installed. Sourced, not run.

APP_ID=io.github.quillovar.Quillovar

# Every file an install lays out, relative to the prefix. Anything else that
# shows up (headers, static libraries, stray build output) is a fault.
EXPECTED_FILES=(
  bin/quillovar
  share/applications/$APP_ID.desktop
  share/bash-completion/completions/quillovar
  share/doc/quillovar/changelog.gz
  share/doc/quillovar/copyright
  share/icons/hicolor/32x32/apps/$APP_ID.png
  share/man/man1/quillovar.1.gz
  share/metainfo/$APP_ID.metainfo.xml
  share/quillovar/Surges.txt
)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# check_listing LABEL LEAD < paths
# (Feed it by redirection, not a pipe: a pipe would run it in a subshell and
# lose its failures.) The paths read (one a line, no directories) must be the expected files,
# each under LEAD (e.g. "usr/"), and nothing more.
check_listing() {
  local label=$1 lead=$2 expected actual
  expected=$(printf "$lead%s\n" "${EXPECTED_FILES[@]}" | LC_ALL=C sort)
  actual=$(LC_ALL=C sort)
  if [ "$expected" != "$actual" ]; then
    fail "$label does not hold exactly the expected files"
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /' >&2
  fi
}

# desktop_key FILE KEY [GROUP]: the value of KEY in GROUP (by default the
# [Desktop Entry] group).
desktop_key() {
  awk -v key="$2" -v want="[${3:-Desktop Entry}]" '
    /^\[/ { group = $0; next }
    group == want && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}

# check_desktop_entry PREFIXDIR
# The entry in PREFIXDIR (the installed tree) must validate, start a program
# that the same tree installs, show an icon that it installs, leave the
# working folder to the desktop (the program finds its list itself), and offer
# the action that makes the user's own list.
check_desktop_entry() {
  local prefixdir=$1
  local entry=$prefixdir/share/applications/$APP_ID.desktop
  [ -f "$entry" ] || { fail "no desktop entry at $entry"; return; }

  if command -v desktop-file-validate >/dev/null; then
    # It exits 0 on warnings and hints, which matter as much to a menu.
    local report
    report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] ||
      fail "desktop-file-validate: ${report:-rejects $entry}"
  else
    echo "note: desktop-file-validate not installed, $entry not validated" >&2
  fi

  local exec icon
  exec=$(desktop_key "$entry" Exec)
  icon=$(desktop_key "$entry" Icon)
  [ -x "$prefixdir/bin/${exec%% *}" ] || fail "Exec=$exec is not a program in $prefixdir/bin"
  [ -f "$prefixdir/share/icons/hicolor/32x32/apps/$icon.png" ] || fail "Icon=$icon is not an installed icon"
  grep -q '^Path=' "$entry" && fail "the entry sets a working folder: $(grep '^Path=' "$entry")"
  case ";$(desktop_key "$entry" Actions)" in
    *";edit;"*) ;;
    *) fail "the entry offers no 'edit' action: Actions=$(desktop_key "$entry" Actions)" ;;
  esac
  [ "$(desktop_key "$entry" Name "Desktop Action edit")" = "Edit Effect List" ] ||
    fail "the edit action is not named 'Edit Effect List'"
  [ "$(desktop_key "$entry" Exec "Desktop Action edit")" = "quillovar edit" ] ||
    fail "the edit action does not run 'quillovar edit'"
  [ "$(desktop_key "$entry" Terminal)" = false ] || fail "the entry would open a terminal"
  case ";$(desktop_key "$entry" Categories)" in
    *";Game;"*) ;;
    *) fail "the entry is not in the Game menu" ;;
  esac
}

# check_metainfo PREFIXDIR VERSION
check_metainfo() {
  local prefixdir=$1 version=$2
  local metainfo=$prefixdir/share/metainfo/$APP_ID.metainfo.xml
  [ -f "$metainfo" ] || { fail "no metainfo at $metainfo"; return; }

  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --strict "$metainfo" >&2 || fail "appstreamcli rejects $metainfo"
  else
    echo "note: appstreamcli not installed, $metainfo not validated" >&2
  fi

  grep -q "<id>$APP_ID</id>" "$metainfo" || fail "the metainfo id is not $APP_ID"
  grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "the metainfo names no MIT project licence"
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch the installed desktop entry"
  # Software centres show the first release as the current one.
  local newest
  newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="\([^"]*\)".*/\1/')
  [ "$newest" = "$version" ] || fail "the newest release in the metainfo is '$newest', the program is $version"
}

# check_icon PREFIXDIR: the icon in the 32x32 folder is a 32 x 32 PNG.
check_icon() {
  local icon=$1/share/icons/hicolor/32x32/apps/$APP_ID.png size
  [ -f "$icon" ] || { fail "no icon at $icon"; return; }
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { fail "$icon is not a PNG"; return; }
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$size" = 32x32 ] || fail "$icon is $size, not 32x32"
}

# check_version PREFIXDIR VERSION: the installed program runs and knows its version.
check_version() {
  local out
  out=$("$1/bin/quillovar" --version 2>&1) || fail "$1/bin/quillovar --version failed: $out"
  [ "$out" = "quillovar $2" ] || fail "--version printed '$out', expected 'quillovar $2'"
}

# check_docs PREFIXDIR VERSION: the manual page renders without a warning, the
# changelog is a Debian changelog whose newest entry is VERSION, the copyright
# file is machine-readable and names the licence, and the completion parses.
check_docs() {
  local prefixdir=$1 version=$2 page changelog copyright report newest
  page=$prefixdir/share/man/man1/quillovar.1.gz
  changelog=$prefixdir/share/doc/quillovar/changelog.gz
  copyright=$prefixdir/share/doc/quillovar/copyright

  if gzip -t "$page" 2>/dev/null; then
    # As lintian runs it.
    report=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$report" ] || fail "the manual page renders with warnings: $report"
    zcat "$page" | grep -q '^\.SH NAME' || fail "the manual page has no NAME section"
  else
    fail "no gzipped manual page at $page"
  fi

  if gzip -t "$changelog" 2>/dev/null; then
    newest=$(zcat "$changelog" | sed -n '1s/^quillovar (\([^)]*\)) .*/\1/p')
    [ "$newest" = "$version" ] || fail "the changelog's newest entry is '$newest', the program is $version"
    if command -v dpkg-parsechangelog >/dev/null; then
      report=$(zcat "$changelog" | dpkg-parsechangelog -l- -S Version 2>&1)
      [ "$report" = "$version" ] || fail "dpkg-parsechangelog reads the changelog as: $report"
    fi
  else
    fail "no gzipped changelog at $changelog"
  fi

  if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not machine-readable"
    grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no MIT (Expat) licence"
    grep -q 'Surges.txt' "$copyright" || fail "the copyright file does not cover the shipped effect list"
  else
    fail "no copyright file at $copyright"
  fi

  bash -n "$prefixdir/share/bash-completion/completions/quillovar" 2>/dev/null ||
    fail "the bash completion does not parse"
}

check_tree() {
  check_desktop_entry "$1"
  check_metainfo "$1" "$2"
  check_icon "$1"
  check_version "$1" "$2"
  check_docs "$1" "$2"
}
