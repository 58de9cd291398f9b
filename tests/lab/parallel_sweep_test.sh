#!/usr/bin/env bash
# A sweep spread by GNU parallel as a user spreads it over machines, here two shards on this
# machine (the host ":" runs its jobs without ssh), then merged: the merged tables, fit and
# figures must be the bytes of the same sweep run whole.
#
# Usage: parallel_sweep_test.sh LAB_PROGRAM
set -euo pipefail

lab=$1
if ! command -v parallel >/dev/null; then
    echo "FAIL: GNU parallel is not installed (make deps installs it)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarium-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
# parallel keeps its own files under the home folder: a fresh one, never the user's.
export HOME=$work/home
mkdir -p "$HOME"

sweep=(sweep --vary T_left --values 500:1500:3 --T-right 300 --particles 30 --time 2
    --warmup 0.5 --seed 11 --quiet -j 1)

"$lab" "${sweep[@]}" -o "$work/whole" >"$work/whole.log"
parallel --will-cite -S : -j 2 --halt now,fail=1 -q \
    "$lab" "${sweep[@]}" --shard '{}/2' -o "$work/shard-{}" ::: 0 1 >"$work/shards.log"
"$lab" merge "$work"/shard-* -o "$work/merged" >"$work/merge.log"

failures=0
for file in sweep.csv sweep_fit.csv sweep.svg sweep.png; do
    if [[ ! -s "$work/whole/$file" ]]; then
        echo "FAIL: the whole sweep wrote no $file" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$work/whole/$file" "$work/merged/$file"; then
        echo "FAIL: the merged $file differs from the whole sweep's" >&2
        failures=$((failures + 1))
    fi
done
rows=$(wc -l <"$work/merged/sweep.csv")
[[ $rows -eq 4 ]] || { echo "FAIL: the merged table has $rows lines, not 4" >&2; failures=$((failures + 1)); }
[[ $failures -eq 0 ]] || exit 1
echo "two shards through GNU parallel merged to the whole sweep's bytes"
