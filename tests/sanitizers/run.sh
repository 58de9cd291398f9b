#!/usr/bin/env bash
# Runs the sanitized test program of a sanitizer build in shards side by side, each shard one
# process, and fails when any shard has a failing test or a sanitizer report (leaks are
# checked when a shard's process ends). One process per shard rather than per test keeps the
# run short: a sanitized process takes about a second to start and to check its leaks.
# The soak is left out, since the sanitizers' own bookkeeping is all its memory check would
# see. Each shard's whole output is kept in <build>/sanitize-shard-<n>.log.
set -euo pipefail

build=${1:?sanitizer build folder}
shards=${2:-2}
here="$(cd "$(dirname "$0")" && pwd)"
program="$build/kelvarium_tests"
[[ -x $program ]] || { echo "sanitize: $program is missing; build $build first" >&2; exit 1; }

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for ((i = 0; i < shards; ++i)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
        "$program" --gtest_filter='-*Soak*' >"$build/sanitize-shard-$i.log" 2>&1 &
    pids+=($!)
done
status=0
for ((i = 0; i < shards; ++i)); do
    log="$build/sanitize-shard-$i.log"
    if wait "${pids[i]}"; then
        echo "sanitize shard $((i + 1))/$shards: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
    else
        status=1
        echo "sanitize shard $((i + 1))/$shards FAILED (whole output in $log):"
        grep -E '^\[  FAILED  \]|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|^SUMMARY|runtime error' \
            "$log" | sort -u | head -40 || true
    fi
done
exit $status
