#!/usr/bin/env bash
# Times SCC to SubRip through the built kivcaption-convert on a two-hour drop-frame SCC file
# of 1,500 pop-on captions made here (or PROGRAMMES of them back to back), checks the begin
# and end of captions across the file against their exact frame times, and, when ffmpeg is
# installed, converts the same file with it in the same run, rounds of the two alternating,
# and compares median time, peak memory (resident set) and cue times.
#   scripts/time-scc-to-srt.sh [KIVCAPTION_CONVERT [PROGRAMMES]]   (KIV_ROUNDS rounds, 5 by default)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert=${1:-$root/build/kivcaption-convert}
if [[ ! -x $convert ]]; then
  echo "usage: $0 [kivcaption-convert]   (no $convert)"
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programmes=${2:-1}
captions=$((1500 * programmes))

# Caption i is loaded in the frames before frame 60 + 144 i, shown from there (EOC) and
# erased 105 frames later (EDM); two rows of text, the words with odd parity.
awk -v n=$captions '
  function parity(c,   bits, v) { v = c; bits = 0; while (v) { bits += v % 2; v = int(v / 2) } return bits % 2 ? c : c + 128 }
  function label(f,   d, m, hh, mm, ss, ff) {
    d = int(f / 17982); m = f % 17982
    f += 18 * d + (m < 2 ? 0 : 2 * int((m - 2) / 1798))
    ff = f % 30; ss = int(f / 30) % 60; mm = int(f / 1800) % 60; hh = int(f / 108000)
    return sprintf("%02d:%02d:%02d;%02d", hh, mm, ss, ff)
  }
  function words(text,   out, i, a, b) {
    out = ""
    for (i = 1; i <= length(text); i += 2) {
      a = ord[substr(text, i, 1)]; b = i < length(text) ? ord[substr(text, i + 1, 1)] : 0
      out = out sprintf(" %02x%02x", parity(a), parity(b))
    }
    return out
  }
  BEGIN {
    for (c = 32; c < 127; ++c) ord[sprintf("%c", c)] = c
    print "Scenarist_SCC V1.0"
    for (i = 0; i < n; ++i) {
      load = "9420 94ae 1340" words("Caption " i " of the") " 13e0" words("two-hour programme, line two.") " 942c"
      count = split(load, parts, " ")
      shown = 60 + 144 * i
      printf "\n%s\t%s 942f\n\n%s\t942c\n", label(shown - count), load, label(shown + 105)
    }
  }' >"$work/in.scc"

# One run: its time in nanoseconds and its peak resident set in KiB (0 without /usr/bin/time).
run_once() {
  local start end kib=0
  start=$(date +%s%N)
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -o "$work/rss" -f %M "$@" >/dev/null 2>&1 || return 1
    kib=$(tail -n 1 "$work/rss")
  else
    "$@" >/dev/null 2>&1 || return 1
  fi
  end=$(date +%s%N)
  echo "$((end - start)) $kib"
}
# The median time in seconds and the largest peak in KiB of the runs in file $1.
summary() { sort -n "$1" | awk '{ t[NR] = $1; if ($2 > peak) peak = $2 } END { printf "%.3f %d\n", t[int((NR + 1) / 2)] / 1e9, peak }'; }

# Rounds alternate between the two converters, so that both see the same load on a shared
# machine; each side's figure is the median of its rounds.
rounds=${KIV_ROUNDS:-5}
peer=false
command -v ffmpeg >/dev/null && peer=true
: >"$work/own.runs"
: >"$work/peer.runs"
for ((round = 0; round < rounds; ++round)); do
  run_once "$convert" "$work/in.scc" "$work/out.srt" >>"$work/own.runs" || { echo "FAIL: kivcaption-convert did not convert"; exit 1; }
  if $peer; then
    run_once ffmpeg -y -loglevel error -i "$work/in.scc" "$work/ffmpeg.srt" >>"$work/peer.runs" || { echo "ffmpeg did not convert"; exit 1; }
  fi
done
read -r own own_kib < <(summary "$work/own.runs")
printf 'kivcaption-convert: %s s, peak %s KiB, for %s captions (%s bytes of SCC; median of %s rounds)\n' "$own" \
       "$own_kib" $captions "$(stat -c %s "$work/in.scc")" "$rounds"

# The exact time of frame f at 30000/1001 frames a second, to the millisecond below.
clock() { local ms=$(($1 * 1001 / 30)); printf '%02d:%02d:%02d,%03d' $((ms / 3600000)) $((ms / 60000 % 60)) $((ms / 1000 % 60)) $((ms % 1000)); }
status=0
check_cues() {
  local srt=$1 who=$2 i line
  for i in 0 1 12 13 749 $((captions - 1)); do
    line="$(clock $((60 + 144 * i))) --> $(clock $((165 + 144 * i)))"
    grep -qxF "$line" <(tr -d '\r' <"$srt") || { echo "  $who: caption $i lacks the cue times $line"; status=1; }
  done
}
check_cues "$work/out.srt" kivcaption-convert
[[ $(grep -c -- '-->' "$work/out.srt") == "$captions" ]] || { echo "  kivcaption-convert: not $captions cues"; status=1; }

if $peer; then
  read -r theirs theirs_kib < <(summary "$work/peer.runs")
  printf 'ffmpeg: %s s, peak %s KiB; kivcaption-convert takes %s of its time (goal: below 0.5)' "$theirs" \
         "$theirs_kib" "$(awk -v a="$own" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
  if ((theirs_kib > 0)); then
    printf ' and %s of its peak memory (goal: at most 1)' \
           "$(awk -v a="$own_kib" -v b="$theirs_kib" 'BEGIN { printf "%.2f", a / b }')"
  fi
  echo
  check_cues "$work/ffmpeg.srt" ffmpeg
else
  echo "ffmpeg is not installed: no side-by-side time"
fi
((status == 0)) && echo "cue times exact at frames across the programme"
exit $status
