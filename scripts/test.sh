#!/usr/bin/env bash
# Runs every test of the Release and the sanitized build; a failing test prints its output.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
for dir in build build-asan; do
  echo "== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
exit $status
