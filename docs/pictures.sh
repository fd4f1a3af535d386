#!/bin/sh
# Writes the README's pictures, docs/configure.png, docs/change-password.png
# and docs/unlock-prompt.png, from the program on the headless display:
#
#   docs/pictures.sh [BUILD_DIR]      (default: build)
#
# The configure dialog is shown as protection is turned on (Alt+P), the
# change-password dialog with no password stored yet and three letters
# typed; the protection and that password are then stored, in a Windows directory of the script's own, so that the saver
# asks for it over its title picture.
set -eu

docs=$(cd "$(dirname "$0")" && pwd)
program=$(cd "${1:-build}" && pwd)/brivel
[ -x "$program" ] || { echo "pictures: no program at $program; build first" >&2; exit 1; }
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

for name in configure change-password unlock-prompt; do
    [ -s "$work/$name.png" ] || { echo "pictures: $name.png was not written" >&2; exit 1; }
    mv "$work/$name.png" "$docs/$name.png"
done
echo "pictures: wrote $docs/configure.png, change-password.png and unlock-prompt.png"
