#!/usr/bin/env bash
# Writes the random broadcast programmes of the round-trip tests as SCC (CC1 to CC4) and MCC
# files (CC1 to CC4 with CEA-708 services 1 to 6, at every rate MCC names) through the
# library's writers, each with a list of the captions sent, and has the independent decoders
# that are installed read them: ffmpeg (CC1 of the SCC file, and of the MCC files where its
# build reads MCC) and caption-inspector. For each file it reports how many captions sent
# came back with the same text, and with the same text and times within one frame.
# ffmpeg's CEA-608 decoder takes every code of a field as one channel's, so CC1 of the full
# programmes comes back mixed with CC2; the same programmes without CC2 and CC4
# ("one-channel-a-field-*") are read for CC1 (field 1) and CC3 (field 2) apart. Then the
# real MCC files (KIV_MCC_CORPUS, else the shared corpus) are read by both: the library's
# CC1 captions that ffmpeg's cues hold (ffmpeg decodes no CEA-708 service).
# Nothing here is needed by the tests.
#   scripts/check-broadcast-files.sh [BUILD_DIR] [KEEP_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tests=$build/kiv_serialization_tests
if [[ ! -x $tests ]]; then
  echo "usage: $0 [build dir] [folder to keep the files in]   (no $tests)"
  exit 2
fi
if [[ $# -ge 2 ]]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# The library's own reading of the same files, as the test reports it.
KIV_BROADCAST_FILES=$work "$tests" --gtest_filter='BroadcastRoundTripFilesTest.*' | grep '^\[files\]' |
  sed 's/^\[files\]/library:/'
shopt -s nullglob
files=("$work"/*.scc "$work"/*.mcc)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "no files written"
  exit 1
fi

# compare SENT_LIST CHANNEL_OR_SERVICE FRAME_SECONDS DECODED_SRT LABEL
compare() {
  python3 - "$@" <<'EOF'
import re, sys
sent_path, channel, frame, srt_path, label = sys.argv[1:6]
frame = float(frame)
sent = []
for line in open(sent_path, encoding='utf-8'):
    fmt, begin, end, kind, text = line.rstrip('\n').split('\t')
    if fmt == channel:
        sent.append((float(begin), float(end), text))

def seconds(stamp):
    h, m, rest = stamp.split(':')
    s, ms = rest.replace('.', ',').split(',')
    return int(h) * 3600 + int(m) * 60 + int(s) + int(ms) / 1000

def normal(text):
    # ffmpeg's tags, hard spaces and its typographic apostrophe for the plain one.
    text = re.sub(r'<[^>]*>|\{[^}]*\}', '', text).replace('\\h', ' ').replace('\u2019', "'")
    lines = [re.sub(r'\s+', ' ', l).strip() for l in text.split('\n')]
    return '|'.join(l for l in lines if l)

cues = []
blocks = re.split(r'\n\s*\n', open(srt_path, encoding='utf-8', errors='replace').read().replace('\r', ''))
for block in blocks:
    lines = block.strip('\n').split('\n')
    for i, l in enumerate(lines):
        m = re.match(r'(\S+)\s+-->\s+(\S+)', l)
        if m:
            cues.append((seconds(m.group(1)), seconds(m.group(2)), normal('\n'.join(lines[i + 1:]))))
            break
# Independent decoders cut roll-up and paint-on text as it arrives: a caption's text counts
# as read when a cue holds it, its times when that cue starts and ends within a frame (and
# the millisecond rounding of the cue times).
slack = frame + 0.0015
texts = sum(1 for b, e, t in sent if any(c[2] == t for c in cues))
timed = sum(1 for b, e, t in sent if any(c[2] == t and abs(c[0] - b) <= slack and abs(c[1] - e) <= slack for c in cues))
print(f"{label}: {len(sent)} sent, {len(cues)} cues, text {texts}, text and times {timed}")
EOF
}

# ffmpeg_read FILE FIELD OUT: FIELD -1 (auto), 0 or 1.
ffmpeg_read() {
  ffmpeg -loglevel error -y -data_field "$2" -i "$1" "$3" 2> "$3.log"
}

if command -v ffmpeg > /dev/null; then
  for file in "${files[@]}"; do
    name=$(basename "$file")
    rate=${name##*programme-}
    rate=${rate%.*}
    case $rate in 24) frame=0.04167 ;; 25) frame=0.04 ;; *) frame=0.03337 ;; esac
    if [[ $name == one-channel-a-field-* ]]; then
      reads=("0 CC1" "1 CC3")
    else
      reads=("-1 CC1")
    fi
    for read in "${reads[@]}"; do
      field=${read% *}
      channel=${read#* }
      out=$work/$name.ffmpeg-$channel.srt
      if ffmpeg_read "$file" "$field" "$out"; then
        compare "$file.txt" "$channel" "$frame" "$out" "ffmpeg $name $channel"
      else
        echo "ffmpeg $name: not read ($(head -c 200 "$out.log" | tr '\n' ' '))"
      fi
    done
  done

  corpus=${KIV_MCC_CORPUS:-$root/../shared/corpus/mcc}
  listing=$work/corpus-listing.txt
  KIV_MCC_CORPUS=$corpus "$tests" --gtest_filter='CpcVancCorpusTest.*' > "$listing"
  for file in "$corpus"/*.mcc; do
    [[ -e $file ]] || continue
    name=$(basename "$file")
    # The library's CC1 captions of the file as a list of captions sent: rows split by '/',
    # italics tags left out as ffmpeg's are.
    python3 - "$listing" "$name" > "$work/corpus-$name.txt" <<'EOF'
import re, sys
listing, name = sys.argv[1:3]
current, channel = None, None
for line in open(listing, encoding='utf-8', errors='replace'):
    line = line.rstrip('\n')
    if not line.startswith(' '):
        current = line.split(':')[0]
        continue
    m = re.match(r'  (\S+): \d+ captions$', line)
    if m:
        channel = m.group(1)
        continue
    m = re.match(r'    (\S+)-(\S+) s (\d+) (.*)$', line)
    if m and current == name and channel and channel.endswith('CC1'):
        text = re.sub(r'</?i>', '', m.group(4)).replace('/', '|')
        print('\t'.join(['CC1', m.group(1), m.group(2), m.group(3), text]))
EOF
    # A blank line before the header is left out, as the library's test does.
    clean=$work/corpus-$name
    sed '/./,$!d' "$file" > "$clean"
    out=$work/corpus-$name.ffmpeg.srt
    if ! ffmpeg_read "$clean" -1 "$out"; then
      echo "ffmpeg corpus $name: not read ($(head -c 200 "$out.log" | tr '\n' ' '))"
    elif [[ ! -s $work/corpus-$name.txt ]]; then
      echo "ffmpeg corpus $name: $(grep -c -- '-->' "$out") cues; the library reads no CC1 caption"
    else
      # The listing's times have six digits: 10 ms past 1000 s.
      compare "$work/corpus-$name.txt" CC1 0.04337 "$out" "ffmpeg corpus $name CC1 (library's captions)"
    fi
  done
else
  echo "ffmpeg: not installed, not compared"
fi

if command -v caption-inspector > /dev/null; then
  for file in "${files[@]}"; do
    name=$(basename "$file")
    out=$work/$name.inspector
    mkdir -p "$out"
    if caption-inspector -o "$out" "$file" > "$out/log.txt" 2>&1; then
      # Its decoded text files: count the sent texts they hold.
      python3 - "$file.txt" "$out" "$name" <<'EOF'
import os, sys
sent_path, out, name = sys.argv[1:4]
decoded = ''
for base, _, names in os.walk(out):
    for n in names:
        if n != 'log.txt':
            decoded += open(os.path.join(base, n), encoding='utf-8', errors='replace').read()
flat = ' '.join(decoded.split())
counts = {}
for line in open(sent_path, encoding='utf-8'):
    fmt, _, _, _, text = line.rstrip('\n').split('\t')
    found = all(part in flat for part in text.split('|'))
    s, f = counts.get(fmt, (0, 0))
    counts[fmt] = (s + 1, f + (1 if found else 0))
print(f"caption-inspector {name}: " + ', '.join(f"{k} text {f} of {s}" for k, (s, f) in sorted(counts.items())))
EOF
    else
      echo "caption-inspector $name: failed (see $out/log.txt)"
    fi
  done
else
  echo "caption-inspector: not installed, not compared"
fi
