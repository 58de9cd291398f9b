#!/usr/bin/env bash
# Takes the screenshot for the software centres (AppStream metadata): the
# built program on its menu, in a private X server at 1280 x 800, with the
# first-run tour already done so the menu shows as a returning user sees it.
# Writes packaging/screenshots/menu.png.
#
# Usage, from the repository root, after `make build`:
#     tools/make_screenshot.sh [DISPLAY_NUMBER]   (default 99)
# Needs xvfb and python3-pil.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
display=:${1:-99}
program=$root/build/kelvarium
out=$root/packaging/screenshots/menu.png
[[ -x "$program" ]] || { echo "build the program first: make build" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done

mkdir -p "$work/config/Kelvarium"
printf '{\n  "menu_done": true,\n  "demo_done": false\n}\n' >"$work/config/Kelvarium/onboarding_state.json"
DISPLAY=$display XDG_CONFIG_HOME=$work/config "$program" &
program_pid=$!

mkdir -p "$(dirname "$out")"
# Start-up renders the theory documents first, so the screen stays black for a
# while; once something is drawn, wait a little for the menu to settle.
/usr/bin/python3 - "$display" "$out" "$program_pid" <<'PY'
import os, sys, time
from PIL import ImageGrab
display, out, pid = sys.argv[1], sys.argv[2], int(sys.argv[3])
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    os.kill(pid, 0)  # raises if the program has ended
    if len(ImageGrab.grab(xdisplay=display).getcolors(1 << 24)) > 1:
        time.sleep(2)
        ImageGrab.grab(xdisplay=display).save(out, optimize=True)
        sys.exit(0)
    time.sleep(0.5)
sys.exit("the program drew nothing within 120 s")
PY
echo "wrote $out"
