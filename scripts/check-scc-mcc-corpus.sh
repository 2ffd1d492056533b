#!/usr/bin/env bash
# Reads every SCC and MCC file of a corpus of real-world files (not project fixtures) with
# the built kivcaption-convert, writes it in its own format and in the other one (where its
# captions fit), reads each written file again and checks that every caption list reads to
# as many captions, and that writing the written file again gives the same captions and, for
# SCC, the same bytes. Prints one row a file and the totals; exits 1 on a failure.
#   scripts/check-scc-mcc-corpus.sh [CORPUS_FOLDER] [KIVCAPTION_CONVERT]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/../shared/corpus}
convert=${2:-$root/build/kivcaption-convert}
if [[ ! -d $corpus/scc || ! -d $corpus/mcc || ! -x $convert ]]; then
  echo "usage: $0 [corpus folder holding scc/ and mcc/] [kivcaption-convert]   (no $corpus or no $convert)"
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lists a conversion read, as "CC1=3 Service1=2"; empty when it failed.
lists() {
  awk '/^  .*: [0-9]+ captions$/ { n = $(NF - 1); sub(/^  /, ""); sub(/: [0-9]+ captions$/, ""); gsub(/ /, "");
                                   out = out (out == "" ? "" : " ") $0 "=" n } END { print out }' <<<"$1"
}
sum() { local total=0 entry; for entry in $1; do total=$((total + ${entry#*=})); done; echo $total; }
# An MCC file without the lines that change at every write.
stable_mcc() { grep -v -e '^UUID=' -e '^Creation Date=' -e '^Creation Time=' "$1"; }

files=0 read=0 empty=0 failed=0 captions=0 lines=0 checked=0
printf '%-78s %6s %-28s %s\n' file lines lists result
for file in "$corpus"/scc/*.scc "$corpus"/mcc/*.mcc; do
  files=$((files + 1))
  name=${file#"$corpus"/}
  ext=${file##*.}
  other=$([[ $ext == scc ]] && echo mcc || echo scc)
  count=$(grep -cE '^[0-9]{2}:[0-9]{2}:[0-9]{2}[:;][0-9]{2}' "$file")
  lines=$((lines + count))
  result=ok
  if ! out=$("$convert" "$file" "$work/out.$ext" 2>&1); then
    case $out in
      *"no captions"* | *"not a readable file"*) result="${out##*: }"; empty=$((empty + 1)) ;;
      *) result="FAIL: ${out#kivcaption-convert: }" ;;
    esac
    first=""
  else
    read=$((read + 1))
    first=$(lists "$out")
    captions=$((captions + $(sum "$first")))
    # Its own format, read again and written again.
    if ! again=$("$convert" "$work/out.$ext" "$work/again.$ext" 2>&1); then
      result="FAIL: the written $ext does not read"
    elif [[ $(lists "$again") != "$first" ]]; then
      result="FAIL: $(lists "$again") on reading the written $ext"
    elif [[ $ext == scc ]] && ! cmp -s "$work/out.scc" "$work/again.scc"; then
      result="FAIL: the written scc written again differs"
    elif [[ $ext == mcc ]] && ! cmp -s <(stable_mcc "$work/out.mcc") <(stable_mcc "$work/again.mcc"); then
      result="FAIL: the written mcc written again differs"
    else
      checked=$((checked + 1))
    fi
    # The other format, where the captions fit it (SCC holds CEA-608 lists only).
    if [[ $result == ok ]] && cross=$("$convert" "$file" "$work/cross.$other" 2>&1); then
      if ! back=$("$convert" "$work/cross.$other" "$work/back.$ext" 2>&1); then
        result="FAIL: the written $other does not read"
      else
        expected=$first
        [[ $other == scc ]] && expected=$(tr ' ' '\n' <<<"$first" | grep '^CC' | tr '\n' ' ' | sed 's/ $//')
        [[ $(lists "$back") == "$expected" ]] || result="FAIL: $(lists "$back") through $other"
      fi
    elif [[ $result == ok && $cross != *"no format offered"* ]]; then
      result="FAIL: ${cross#kivcaption-convert: }"
    fi
  fi
  [[ $result == FAIL* ]] && failed=$((failed + 1))
  printf '%-78s %6s %-28s %s\n' "$name" "$count" "${first:--}" "$result"
done
echo "files: $files; read: $read (written, read again and rewritten unchanged: $checked); refused or" \
     "without captions: $empty; failures: $failed; time-coded lines: $lines; captions read: $captions"
((failed == 0))
