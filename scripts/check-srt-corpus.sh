#!/usr/bin/env bash
# Reads every SubRip file of a corpus of real-world files (not project fixtures) with the
# built kivcaption-convert, writes it as SubRip and WebVTT, reads the SubRip output again and
# checks that it reads to as many captions and writes back the same bytes. Prints one row a
# file and the totals; exits 1 when a file fails in a way the reader does not call for.
#   scripts/check-srt-corpus.sh [CORPUS_FOLDER] [KIVCAPTION_CONVERT]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/../shared/corpus/srt}
convert=${2:-$root/build/kivcaption-convert}
if [[ ! -d $corpus || ! -x $convert ]]; then
  echo "usage: $0 [corpus folder] [kivcaption-convert]   (no $corpus or no $convert)"
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

captions() { sed -n 's/.*: \([0-9]*\) captions read;.*/\1/p' <<<"$1"; }

files=0 read=0 empty=0 stable=0 failed=0 timings=0 total=0
printf '%-64s %7s %8s %7s %s\n' file timings captions again result
for file in "$corpus"/*.srt; do
  files=$((files + 1))
  name=$(basename "$file")
  # Lines that hold an arrow: the entries the file means to have.
  arrows=$(grep -c -- '-->' "$file")
  timings=$((timings + arrows))
  result=ok
  again=-
  if out=$("$convert" "$file" "$work/out.srt" 2>&1); then
    count=$(captions "$out")
    total=$((total + count))
    read=$((read + 1))
    if ! "$convert" "$file" "$work/out.vtt" >/dev/null 2>&1; then
      result="FAIL: no WebVTT"
    elif ! out2=$("$convert" "$work/out.srt" "$work/again.srt" 2>&1); then
      result="FAIL: written file does not read"
    else
      again=$(captions "$out2")
      if [[ $again != "$count" ]]; then
        result="FAIL: $again captions on reading again"
      elif ! cmp -s "$work/out.srt" "$work/again.srt"; then
        result="FAIL: written again, the bytes differ"
      else
        stable=$((stable + 1))
      fi
    fi
  else
    count=0
    case $out in
      *"no captions"*) result="no captions read"; empty=$((empty + 1)) ;;
      *) result="FAIL: ${out#kivcaption-convert: }" ;;
    esac
  fi
  [[ $result == FAIL* ]] && failed=$((failed + 1))
  printf '%-64s %7s %8s %7s %s\n' "$name" "$arrows" "$count" "$again" "$result"
done
echo "files: $files; read with captions: $read (written, read again and rewritten unchanged: $stable);" \
     "without captions: $empty; failures: $failed; timing lines: $timings; captions read: $total"
((failed == 0))
