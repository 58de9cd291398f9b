#!/usr/bin/env bash
# The demo's frame at 1920 x 1080 built with emscripten and run under Node.js, with the same
# Google Benchmark as the native one (bench/demo_screen_bench.cpp), so that the two compare.
#
#   tools/web/bench.sh [BUILD_DIR] [benchmark options...]   (default build-web-bench)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-build-web-bench}
shift || true
PREFIX=$("$HERE/build-deps.sh" --print-prefix)
source "$HERE/emscripten-env.sh"
if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    emcmake cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/emscripten.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
        -DKELVARIUM_WEB_PREFIX="$PREFIX" -DKELVARIUM_BENCH=ON >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-2}" --target kelvarium_bench kelvarium_fonts
cd "$BUILD"
SDL_VIDEODRIVER=dummy node --no-experimental-fetch ./kelvarium_bench.js "$@"
