#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds, each
# starting from its seed corpus in tests/fuzz/corpus/<name> and growing a
# working corpus in <build>/corpus/<name>. Prints one line per target with its
# executions per second; a crash, a hang or a sanitizer report fails the run
# and leaves the input in <build>/artifacts/.
set -euo pipefail

build=${1:?fuzz build folder}
seconds=${2:?seconds per target}
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/corpus"
export LSAN_OPTIONS="suppressions=$here/../sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$build/artifacts"
status=0
for target in "$build"/fuzz_*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=${target##*/fuzz_}
    work="$build/corpus/$name"
    log="$build/fuzz_$name.log"
    mkdir -p "$work"
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/${name}-" \
        "$work" "$seeds/$name" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    corpus=$(find "$work" -type f | wc -l)
    printf 'fuzz %-20s %-6s %8s runs %6s exec/s %5s corpus files\n' \
        "$name" "$result" "${runs:-?}" "${speed:-?}" "$corpus"
    if [[ $result == FAILED ]]; then
        grep -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$log" | head -20 || true
    fi
done
exit $status
