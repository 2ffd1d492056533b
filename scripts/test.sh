#!/usr/bin/env bash
# Runs every test of each build tree (the fuzzing tree's are a short run of every harness);
# a failing test prints its output.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
trees=(build build-asan build-tsan build-fuzz)
status=0
for dir in "${trees[@]}"; do
  echo "== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
exit $status
