#!/usr/bin/env bash
# Runs every fuzz harness side by side for a given time each, then prints per harness the
# CPU time used, executions, corpus size, coverage and what was found:
#   scripts/fuzz-campaign.sh <seconds> <work folder> [fuzzing build tree, default build-fuzz]
# Each harness fuzzes its own corpus folder under the work folder (seeded from the build's
# seeds, kept between campaigns) and goes on after a crash, leak or timeout (over 1 s an
# input); the inputs that caused them stay in its artifacts folder, its output in its log.
set -euo pipefail
if (($# < 2)); then
  echo "usage: $0 <seconds> <work folder> [fuzzing build tree]" >&2
  exit 2
fi
seconds=$1
work=$(realpath -m "$2")
tree=$(realpath "${3:-$(dirname "$0")/../build-fuzz}")
harnesses=()
for program in "$tree"/fuzz/kiv-fuzz-*; do
  name=${program##*/kiv-fuzz-}
  [[ $name == seeds || ! -x $program ]] && continue
  harnesses+=("$name")
done
((${#harnesses[@]})) || { echo "no harnesses in $tree/fuzz (build it with KIV_FUZZ=ON)" >&2; exit 1; }

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for name in "${harnesses[@]}"; do
  dir=$work/$name
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp -Rn "$tree/fuzz/seeds/$name"/. "$dir/corpus/"
  (
    TIMEFORMAT='%U %S'
    { time "$tree/fuzz/kiv-fuzz-$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" \
        "$dir/corpus" >"$dir/log" 2>&1; } 2>"$dir/cpu"
  ) &
done
echo "fuzzing ${#harnesses[@]} harnesses for ${seconds} s each under $work"
wait

printf '%-14s %9s %12s %8s %7s %8s %7s %6s %9s %5s\n' harness cpu-min executions corpus cov ft crashes leaks timeouts ooms
for name in "${harnesses[@]}"; do
  dir=$work/$name
  read -r user sys <"$dir/cpu" || true
  cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN { printf "%.1f", (u + s) / 60 }')
  status=$(grep -E '^#[0-9]+: cov: ' "$dir/log" | tail -1 || true)
  execs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$status")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$status")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$status")
  count() { find "$dir/artifacts" -name "$1-*" | wc -l; }
  printf '%-14s %9s %12s %8s %7s %8s %7s %6s %9s %5s\n' "$name" "$cpu" "${execs:-?}" \
    "$(find "$dir/corpus" -type f | wc -l)" "${cov:-?}" "${ft:-?}" \
    "$(count crash)" "$(count leak)" "$(count timeout)" "$(count oom)"
done
