#!/bin/sh
# Writes the README's pictures, docs/configure.png, docs/change-password.png,
# docs/unlock-prompt.png and docs/settings.png, from the program on the
# headless display:
#
#   docs/pictures.sh [BUILD_DIR]      (default: build)
#
# The configure dialog is shown as protection is turned on (Alt+P), the
# change-password dialog with no password stored yet and three letters
# typed; the protection and that password are then stored, in a Windows directory of the script's own, so that the saver
# asks for it over its title picture. The desktop's settings dialog is shown
# with the saver chosen, its monitor showing the saver's title reduced.
set -eu

docs=$(cd "$(dirname "$0")" && pwd)
program=$(cd "${1:-build}" && pwd)/brivel
desktop=$(dirname "$program")/brivel-desktop
[ -x "$program" ] || { echo "pictures: no program at $program; build first" >&2; exit 1; }
[ -x "$desktop" ] || { echo "pictures: no program at $desktop; build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run SCREEN SWITCH: the script on standard input; its exit code is the
# program's (1 for the dialog, 3 for a saver that still runs), never a fault.
run() {
    BRIVEL_DISPLAY=headless BRIVEL_SCREEN=$1 BRIVEL_WINDIR=$work/windir BRIVEL_SCRIPT=- "$program" "$2" \
        2>/dev/null || true
}

mkdir "$work/windir"

run 800x600 /c <<EOF
key Alt+p
snapshot $work/configure.png
key Alt+s
type abc
snapshot $work/change-password.png
key Tab
type abc
key Enter
key Enter
EOF

run 640x480 /s <<EOF
wait 100
key a
type abc
snapshot $work/unlock-prompt.png
EOF

# The settings dialog on a folder of the saver, with it chosen. Its preview
# runs in real time beside the dialog, whose clock only the script moves: a
# second passes before the dialog's timer looks for the preview's frame, well
# within the three seconds of the title.
mkdir "$work/savers" "$work/settings"
ln -s "$program" "$work/savers/brivel"
printf '[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=120\n' >"$work/settings/win.ini"
printf '[boot]\nSCRNSAVE.EXE=%s\n' "$work/savers/brivel" >"$work/settings/system.ini"
{
    echo "wait 100"
    sleep 1
    echo "wait 200"
    echo "snapshot $work/settings.png"
    echo "key Escape"
} | BRIVEL_DISPLAY=headless BRIVEL_SCREEN=640x480 BRIVEL_WINDIR=$work/settings BRIVEL_SCRIPT=- \
    "$desktop" settings "$work/savers" 2>/dev/null || true

for name in configure change-password unlock-prompt settings; do
    [ -s "$work/$name.png" ] || { echo "pictures: $name.png was not written" >&2; exit 1; }
    mv "$work/$name.png" "$docs/$name.png"
done
echo "pictures: wrote $docs/configure.png, change-password.png, unlock-prompt.png and settings.png"
