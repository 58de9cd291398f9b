#!/usr/bin/env bash
# Builds the browser version into BUILD_DIR (default build-web) with Debian's emscripten:
#   BUILD_DIR/site/   index.html, kelvarium.js, kelvarium.wasm, kelvarium.data, licences/
# The libraries come from tools/web/build-deps.sh (`make web-deps`).
#
#   tools/web/build.sh [BUILD_DIR] [TARGET...]   TARGET defaults to the page
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-build-web}
shift || true
TARGETS=("$@")
[[ ${#TARGETS[@]} -gt 0 ]] || TARGETS=(kelvarium_programs)
JOBS=${JOBS:-2}
PREFIX=$("$HERE/build-deps.sh" --print-prefix)
[[ -f $PREFIX/stamps/licences ]] || {
    echo "The browser's libraries are not built yet: run make web-deps" >&2
    exit 1
}
WERROR=OFF
[[ ${CI:-} == true ]] && WERROR=ON
source "$HERE/emscripten-env.sh"

say() { printf '[web] %s\n' "$*"; }

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    say "configuring $BUILD"
    emcmake cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/emscripten.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
        -DKELVARIUM_WEB_PREFIX="$PREFIX" -DKELVARIUM_WERROR=$WERROR >/dev/null
fi
say "building ${TARGETS[*]}"
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

[[ ${TARGETS[*]} == kelvarium_programs ]] || exit 0
say "the page is in $BUILD/site:"
ls -l "$BUILD/site"
