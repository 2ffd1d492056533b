#!/usr/bin/env bash
# Runs one harness for a bounded time on a scratch copy of its seeds:
#   run-fuzzer.sh <harness> <seed folder> <work folder> <seconds>
# libFuzzer exits non-zero on a crash, leak, timeout (over 1 s an input), memory blow-up or
# sanitizer report, keeping the input under <work folder>/artifacts; the test then fails.
set -euo pipefail
harness=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp -R "$seeds"/. "$work/corpus/"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$harness" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"
