#!/usr/bin/env bash
# The Windows checks, all on this machine:
#  1. the test suite, cross-built, runs under wine with SDL's dummy video driver; the tests that
#     need Linux (tools/windows/linux-only-tests.txt) are skipped by name, with the reason;
#  2. the installer runs silently under wine, for the current user, in a wine prefix of its own
#     whose user has a Cyrillic name (so the program and its configuration lie under
#     C:\users\Иван\...), and the installed program is started in a private X server (Xvfb),
#     waited for until it shows its first frame, and asked to close as a window is: it must end
#     with status 0.
#
#   tools/windows/test.sh [BUILD_DIR]      (default build-win; `make test-windows`)
#
# The wine prefixes live in BUILD_DIR/wine-*; they are made on the first run.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-build-win}
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)
DISPLAY_NUMBER=${KELVARIUM_XVFB_DISPLAY:-68}

# shellcheck source=../deps/skipped-tests.sh
source "$ROOT/tools/deps/skipped-tests.sh"

say() { printf '[test-windows] %s\n' "$*"; }

"$HERE/build.sh" "$BUILD" kelvarium_tests

# Wine's own start-up dialogs (Mono, Gecko) are not wanted, nor its debug output.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=$(command -v wine || echo /usr/lib/wine/wine64)

# Makes (once) and prepares a prefix for the user $2.
prepare_prefix() {
    local prefix=$1 user=$2
    if [[ ! -f $prefix/system.reg ]]; then
        say "making the wine prefix $prefix (user $user)"
        WINEPREFIX=$prefix USER=$user "$WINE" wineboot --init >/dev/null 2>&1
        WINEPREFIX=$prefix wineserver --wait
    fi
}

# --- 1. the test suite -------------------------------------------------------------------------
TEST_PREFIX=$BUILD/wine-tests
prepare_prefix "$TEST_PREFIX" kelvarium

read_skipped_tests "$HERE/linux-only-tests.txt" "skipped on Windows:"
filter=$SKIP_FILTER

say "running kelvarium_tests.exe under wine"
start=$SECONDS
(cd "$BUILD" && WINEPREFIX=$TEST_PREFIX USER=kelvarium SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$WINE" ./kelvarium_tests.exe --gtest_filter="$filter" --gtest_brief=1)
say "the test suite passed under wine in $((SECONDS - start)) s"
WINEPREFIX=$TEST_PREFIX wineserver --kill || true

# --- 2. the installer and the installed program ------------------------------------------------
INSTALL_PREFIX=$BUILD/wine-install
USER_NAME=$(printf '\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd')  # Иван
rm -rf "$INSTALL_PREFIX"
prepare_prefix "$INSTALL_PREFIX" "$USER_NAME"
SETUP=$(ls "$BUILD"/Kelvarium-*-setup.exe)
say "installing $(basename "$SETUP") silently for the current user"
WINEPREFIX=$INSTALL_PREFIX USER=$USER_NAME "$WINE" "$SETUP" /S /CurrentUser
WINEPREFIX=$INSTALL_PREFIX wineserver --wait
PROGRAMS=$INSTALL_PREFIX/drive_c/users/$USER_NAME/AppData/Local/Programs/Kelvarium
for f in kelvarium.exe kelvarium-lab.exe uninstall.exe resources/config.json fonts/Roboto-Regular.ttf; do
    [[ -f $PROGRAMS/$f ]] || {
        say "the installer did not write $PROGRAMS/$f"
        exit 1
    }
done
say "installed into $PROGRAMS"

WINEPREFIX=$INSTALL_PREFIX USER=$USER_NAME python3 "$HERE/xvfb_run.py" --display "$DISPLAY_NUMBER" \
    --size 1366x768 --shots "$BUILD/screenshots" --wine "$WINE" \
    --program 'C:\users\'"$USER_NAME"'\AppData\Local\Programs\Kelvarium\kelvarium.exe' first-frame

config=$INSTALL_PREFIX/drive_c/users/$USER_NAME/AppData/Roaming/Kelvarium/config.json
[[ -f $config ]] || {
    say "the program wrote no configuration into $config"
    exit 1
}
say "the installed program started, drew its first frame, closed with status 0 and keeps its configuration in $config"

say "uninstalling silently: the configuration stays"
WINEPREFIX=$INSTALL_PREFIX USER=$USER_NAME "$WINE" "$PROGRAMS/uninstall.exe" /S /CurrentUser
WINEPREFIX=$INSTALL_PREFIX wineserver --wait
if [[ -e $PROGRAMS/kelvarium.exe || -e $PROGRAMS/resources ]]; then
    say "the uninstaller left the program in $PROGRAMS"
    exit 1
fi
[[ -f $config ]] || {
    say "the uninstaller removed the user's configuration"
    exit 1
}
WINEPREFIX=$INSTALL_PREFIX wineserver --kill || true
say "all Windows checks passed"
