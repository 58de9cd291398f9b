#!/usr/bin/env bash
# Screenshots of the Windows build beside the Linux build, for comparing them: the same steps
# at 1366x768, in Russian, with both tours marked done, in private X servers.
#  - Windows: the installer run silently under wine for a user named Иван, so that the program
#    lies in C:\users\Иван\AppData\Local\Programs\Kelvarium and its configuration in
#    C:\users\Иван\AppData\Roaming\Kelvarium;
#  - Linux: the program of the Linux build, its configuration in a temporary folder.
# Each gets the menu, the demo after 10 s, and the theory screen.
#
#   tools/windows/screenshots.sh [WINDOWS_BUILD] [LINUX_BUILD] [OUT]
#   (defaults build-win, build, WINDOWS_BUILD/screenshots)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
WIN_BUILD=$(cd "${1:-build-win}" && pwd)
LINUX_BUILD=$(cd "${2:-build}" && pwd)
OUT=${3:-$WIN_BUILD/screenshots}
mkdir -p "$OUT/windows" "$OUT/linux"
OUT=$(cd "$OUT" && pwd)
DISPLAY_NUMBER=${KELVARIUM_XVFB_DISPLAY:-68}

# Where to click at 1366x768: the menu's demo and theory buttons.
DEMO_BUTTON=${DEMO_BUTTON:-683,330}
THEORY_BUTTON=${THEORY_BUTTON:-683,476}

# A configuration in Russian and both tours done, in the folder $1.
seed_config() {
    mkdir -p "$1"
    sed 's/"language": "eng"/"language": "rus"/' "$ROOT/resources/config.json" >"$1/config.json"
    printf '{\n  "menu_done": true,\n  "demo_done": true\n}\n' >"$1/onboarding_state.json"
}

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=$(command -v wine || echo /usr/lib/wine/wine64)
USER_NAME=$(printf '\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd')  # Иван
export WINEPREFIX=$WIN_BUILD/wine-shots
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    USER=$USER_NAME "$WINE" wineboot --init >/dev/null 2>&1
    wineserver --wait || true
fi
USER=$USER_NAME "$WINE" "$(ls "$WIN_BUILD"/Kelvarium-*-setup.exe)" /S /CurrentUser
wineserver --wait
PROGRAM='C:\users\'"$USER_NAME"'\AppData\Local\Programs\Kelvarium\kelvarium.exe'
LINUX_CONFIG=$(mktemp -d)
trap 'rm -rf "$LINUX_CONFIG"' EXIT

run_both() {
    seed_config "$WINEPREFIX/drive_c/users/$USER_NAME/AppData/Roaming/Kelvarium"
    USER=$USER_NAME python3 "$HERE/xvfb_run.py" --display "$DISPLAY_NUMBER" --size 1366x768 \
        --shots "$OUT/windows" --wine "$WINE" --program "$PROGRAM" "$@"
    wineserver --wait || true
    seed_config "$LINUX_CONFIG/Kelvarium"
    XDG_CONFIG_HOME=$LINUX_CONFIG python3 "$HERE/xvfb_run.py" --display "$DISPLAY_NUMBER" \
        --size 1366x768 --shots "$OUT/linux" --native "$LINUX_BUILD/kelvarium" "$@"
}

run_both first-frame shot:menu click:$DEMO_BUTTON wait:10 shot:demo
run_both first-frame click:$THEORY_BUTTON wait:3 shot:theory
ls "$OUT"/windows "$OUT"/linux
