#!/usr/bin/env bash
# package.InstallsAndRunsFromPath BUILD_DIR VERSION: builds the Debian
# package with CPack from the build folder, unpacks it into a root of its
# own (dpkg -x, no dpkg -i) and runs the installed programs from there, with
# PATH pointing into it and HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR in a
# folder of the test's own:
#   - the package's name, fields and files, with run paths relative to
#     the files themselves ($ORIGIN), none into the build folder;
#   - brivel-desktop --version, and list without a folder, which finds the
#     savers in the installed saver folder;
#   - brivel-desktop install, whose autostart entry runs the installed
#     brivel-desktop, and the settings dialog, whose choice names the
#     installed saver in system.ini;
#   - the installed saver on the headless display, and on SDL (offscreen),
#     which it loads from the package's library folder;
#   - the saver's description for the xscreensaver daemon's settings app
#     (share/xscreensaver/config/brivel.xml): well-formed, named after its
#     program, switches that app takes, and its command, run by name from
#     the PATH as the daemon runs it, is the installed saver (bin/brivel);
#   - nothing written into the installed tree, and, the tree removed,
#     nothing left but the user's files in HOME.
set -euo pipefail

build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/brivel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The package.
(cd "$build" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
}
deb=$(echo "$work"/cpack/brivel-saver_"$version"_*.deb)
[ -f "$deb" ] || fail "no brivel-saver_${version}_*.deb: $(ls "$work/cpack")"
[ "$(dpkg-deb -f "$deb" Package)" = brivel-saver ] || fail "the package is not named brivel-saver"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends names no SDL library: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Maintainer | grep -q . || fail "no Maintainer field"

root=$work/root
dpkg -x "$deb" "$root"
usr=$root/usr
savers=$usr/lib/brivel/savers
for f in bin/brivel-desktop bin/brivel-desktop-settings lib/brivel/savers/brivel lib/brivel/savers/brivel-blank lib/brivel/brivel-sdl-display.so \
  lib/brivel/savers/data/control.hlp share/man/man1/brivel.1 share/man/man1/brivel-desktop.1 \
  share/applications/brivel-settings.desktop share/icons/hicolor/32x32/apps/brivel.png bin/brivel \
  share/xscreensaver/config/brivel.xml; do
  [ -e "$usr/$f" ] || fail "the package holds no /usr/$f"
done
# Nothing outside /usr (a package file in /etc or /var would outlive the tree).
extra=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$extra" ] || fail "the package puts files outside /usr: $extra"
# A PNG's signature and its header's width and height, 32 by 32.
[ "$(od -An -tx1 -N24 "$usr/share/icons/hicolor/32x32/apps/brivel.png" | tr -d ' \n')" = \
  89504e470d0a1a0a0000000d494844520000002000000020 ] || fail "the icon is no 32x32 PNG"
grep -qx 'Exec=brivel-desktop settings' "$usr/share/applications/brivel-settings.desktop" ||
  fail "the menu entry does not run brivel-desktop settings"

run_path() { readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p'; }
# An empty entry in a run path is the current folder, from which a library
# planted there would be loaded: none in the build's programs, none
# installed.
for elf in "$build"/brivel "$build"/brivel-blank "$build"/brivel-desktop "$build"/brivel-desktop-settings \
  "$build"/brivel-sdl-display.so; do
  case ":$(run_path "$elf"):" in
    *::*) [ -z "$(run_path "$elf")" ] || fail "${elf#"$build"/} has an empty run path entry: $(run_path "$elf")" ;;
  esac
done

# Every ELF file's run path is relative to itself.
while IFS= read -r elf; do
  paths=$(run_path "$elf")
  case ":$paths:" in *::*) [ -z "$paths" ] || fail "${elf#"$root"} has an empty run path entry: $paths" ;; esac
  IFS=: read -ra parts <<<"$paths"
  for p in "${parts[@]}"; do
    case $p in
      '$ORIGIN' | '$ORIGIN/'*) ;;
      *) fail "${elf#"$root"} has the run path $p" ;;
    esac
  done
done < <(find "$usr" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)

home=$work/home
mkdir -m 700 "$work/run"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
run() {
  env -i PATH="$usr/bin:/usr/bin:/bin" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/run" "$@"
}

out=$(run brivel-desktop --version)
[ "$out" = "brivel-desktop $version" ] || fail "--version printed '$out'"

out=$(run brivel-desktop list)
[ "$out" = $'Blank Screen\nBrivel Saver' ] || fail "list (no folder) printed '$out'"

out=$(run brivel-desktop install) || fail "install failed: $out"
entry=$home/.config/autostart/brivel-desktop.desktop
grep -qx "Exec=$usr/bin/brivel-desktop watch" "$entry" || fail "the autostart entry does not run the installed program: $(cat "$entry")"
# No display here: the watcher is not started, and the command says so.
grep -q 'no display' <<<"$out" || fail "install without a display said '$out'"

# The settings dialog: the first saver of the list, OK.
printf 'wait 200\nkey Down\nwait 100\nkey Enter\nwait 200\n' >"$work/settings.txt"
run BRIVEL_DISPLAY=headless BRIVEL_SCRIPT="$work/settings.txt" brivel-desktop settings || fail "settings failed"
grep -qx "SCRNSAVE.EXE=$savers/brivel-blank" "$home/.config/brivel/system.ini" ||
  fail "system.ini does not name the installed saver: $(cat "$home/.config/brivel/system.ini")"

# The saver, headless: the title after the bounce began, then a key ends it.
printf 'wait 3500\nsnapshot %s\nkey space\n' "$work/saver.png" >"$work/saver.txt"
run BRIVEL_DISPLAY=headless BRIVEL_SCRIPT="$work/saver.txt" "$savers/brivel" /s || fail "brivel /s (headless) failed"
[ -s "$work/saver.png" ] || fail "brivel /s (headless) wrote no snapshot"

# The saver on SDL's offscreen driver: it loads the display module and runs
# until it is stopped (timeout's 124), or fails at once when it cannot.
set +e
run BRIVEL_DISPLAY=sdl SDL_VIDEODRIVER=offscreen timeout 1 "$savers/brivel" /s 2>"$work/sdl.err"
code=$?
set -e
[ $code -eq 124 ] || fail "brivel /s on SDL ended with $code: $(cat "$work/sdl.err")"
if grep -q 'cannot load the SDL display' "$work/sdl.err"; then fail "$(cat "$work/sdl.err")"; fi

# The description for the xscreensaver daemon: its settings app reads
# config/NAME.xml for the program NAME, builds the command from the name
# and the arguments of <command>, and refuses an argument that does not
# begin with a hyphen.
xml=$usr/share/xscreensaver/config/brivel.xml
command -v xmllint >/dev/null || fail "xmllint is not installed (scripts/setup.sh installs libxml2-utils)"
xmllint --noout "$xml" || fail "brivel.xml is not well-formed"
name=$(xmllint --xpath 'string(/screensaver/@name)' "$xml")
label=$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")
[ "$name" = brivel ] && [ "$label" = "Brivel Saver" ] || fail "brivel.xml names the program '$name', labelled '$label'"
read -ra arguments <<<"$(xmllint --xpath '/screensaver/command/@arg' "$xml" | sed 's/ arg="\([^"]*\)"/\1 /g')"
[ ${#arguments[@]} -gt 0 ] || fail "brivel.xml gives no arguments"
for a in "${arguments[@]}"; do
  case $a in -*) ;; *) fail "brivel.xml gives the argument '$a', which the settings app refuses" ;; esac
done
[ "$(readlink -f "$usr/bin/$name")" = "$(readlink -f "$savers/brivel")" ] || fail "bin/$name is not the installed saver"
printf 'wait 3500\nsnapshot %s\nkey space\n' "$work/daemon.png" >"$work/daemon.txt"
run BRIVEL_DISPLAY=headless BRIVEL_SCRIPT="$work/daemon.txt" "$name" "${arguments[@]}" ||
  fail "$name ${arguments[*]} (headless, by name from the PATH) failed"
[ -s "$work/daemon.png" ] || fail "$name ${arguments[*]} wrote no snapshot"

after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the programs wrote into the installed tree: $(diff <(echo "$before") <(echo "$after"))"

# The tree removed, what is left is the user's own.
rm -rf "$root"
left=$(cd "$work" && find . -mindepth 1 -maxdepth 1 ! -name home ! -name run ! -name cpack ! -name '*.txt' \
  ! -name '*.log' ! -name '*.err' ! -name '*.png' | sort)
[ -z "$left" ] || fail "left outside HOME: $left"
stray=$(cd "$home" && find . -type f ! -path './.config/autostart/brivel-desktop.desktop' ! -path './.config/brivel/*.ini' | sort)
[ -z "$stray" ] || fail "files in HOME that are not the user's settings: $stray"
echo "package: brivel-saver $version installs and runs from $usr"
