#!/usr/bin/env bash
# The browser build's checks, all on this machine:
#  1. the test suite, built with emscripten, runs under Node.js on the machine's own file
#     system; the tests that need a real operating system (tools/web/linux-only-tests.txt) are
#     left out or skipped by name, with the reason;
#  2. the page (BUILD_DIR/site) is served on 127.0.0.1 and driven in Debian's chromium,
#     headless, by tools/web/browser_test.mjs (puppeteer-core from npm, installed from
#     tools/web/package-lock.json; it downloads no browser). Its screenshots go into
#     docs/screenshots/web/.
#
#   tools/web/test.sh [BUILD_DIR]      (default build-web; `make test-web`)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-build-web}
SHOTS=${KELVARIUM_WEB_SHOTS:-$ROOT/docs/screenshots/web}

# shellcheck source=../deps/skipped-tests.sh
source "$ROOT/tools/deps/skipped-tests.sh"

say() { printf '[test-web] %s\n' "$*"; }

"$HERE/build.sh" "$BUILD" kelvarium_tests kelvarium_programs

# --- 1. the test suite under Node.js -------------------------------------------------------
read_skipped_tests "$HERE/linux-only-tests.txt" "left out or skipped in the browser build:"
filter=$SKIP_FILTER

# Node's own fetch cannot read the file: URL that emscripten's loader asks it for the .wasm.
say "running kelvarium_tests.js under Node.js $(node --version)"
start=$SECONDS
(cd "$BUILD" && node --no-experimental-fetch ./kelvarium_tests.js --gtest_filter="$filter" \
    --gtest_brief=1)
say "the test suite passed under Node.js in $((SECONDS - start)) s"

# --- 2. the page in chromium -----------------------------------------------------------------
if [[ ! -f $HERE/node_modules/.package-lock.json ||
    $HERE/package-lock.json -nt $HERE/node_modules/.package-lock.json ]]; then
    say "installing the test driver (puppeteer-core) from tools/web/package-lock.json"
    (cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error)
fi
start=$SECONDS
node "$HERE/browser_test.mjs" "$BUILD/site" "$SHOTS"
say "the page passed in chromium in $((SECONDS - start)) s; screenshots in $SHOTS"
