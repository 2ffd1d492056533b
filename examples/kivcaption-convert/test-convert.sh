#!/usr/bin/env bash
# Runs kivcaption-convert as a user would: lists the formats, converts the SubRip fixture to
# SubRip and WebVTT, the SCC fixture to SCC, MCC and SubRip, the EBU N19 fixture to EBU N19
# and SubRip and the DFXP fixture (read as DFXP and as timed-text XML) to SubRip and WebVTT,
# compares with the files it is known to write, converts its own output again (the same
# bytes), and refuses what it cannot do.
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 kivcaption-convert tests/data"
  exit 2
fi
convert=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $1"
  status=1
}

list=$("$convert" --list) || fail "--list exits with $?"
for line in "read  0 .scc Scenarist Closed Caption File" "read  1 .mcc MacCaption VANC File" \
            "read  2 .xml W3C/SMPTE/EBU Timed Text File" "read  3 .stl EBU N19 Subtitle File" \
            "read  4 .dfxp Distribution Format Exchange Profile File" "read  5 .srt SubRip Subtitle Format" \
            "write 0 .scc Scenarist Closed Caption File" "write 1 .mcc MacCaption VANC File" \
            "write 2 .xml W3C/SMPTE/EBU Timed Text File" \
            "write 3 .stl EBU N19 Subtitle File" "write 4 .srt SubRip Subtitle Format" \
            "write 5 .vtt Web Video Text Tracks Format"; do
  grep -qxF "$line" <<<"$list" || fail "--list lacks: $line"
done

for ext in srt vtt; do
  "$convert" "$data/SubRipStyled.srt" "$work/out.$ext" >/dev/null || fail "to .$ext exits with $?"
  cmp -s "$work/out.$ext" "$data/SubRipStyled.converted.$ext" || fail "to .$ext differs from SubRipStyled.converted.$ext"
done
for ext in srt vtt; do
  "$convert" "$data/ttml/dfxp-styled.dfxp" "$work/dfxp.$ext" >/dev/null || fail "DFXP to .$ext exits with $?"
  cmp -s "$work/dfxp.$ext" "$data/ttml/dfxp-styled.converted.$ext" || fail "DFXP to .$ext differs from dfxp-styled.converted.$ext"
done
# The same document read as timed-text XML.
cp "$data/ttml/dfxp-styled.dfxp" "$work/styled.xml"
"$convert" "$work/styled.xml" "$work/xml.srt" >/dev/null || fail "XML to .srt exits with $?"
cmp -s "$work/xml.srt" "$data/ttml/dfxp-styled.converted.srt" || fail "the document reads otherwise as .xml"
"$convert" "$work/out.srt" "$work/again.srt" >/dev/null || fail "the written file does not convert"
cmp -s "$work/out.srt" "$work/again.srt" || fail "converting the written file changes it"
"$convert" --format 5 "$data/SubRipStyled.srt" "$work/chosen.txt" >/dev/null || fail "--format 5 exits with $?"
cmp -s "$work/chosen.txt" "$data/SubRipStyled.converted.vtt" || fail "--format 5 does not write WebVTT"

# CEA-608 captions: SCC written back byte for byte, also by way of MCC, and as SubRip.
scc=$data/ScenaristCaptions.scc
out=$("$convert" "$scc" "$work/copy.scc") || fail "SCC to .scc exits with $?"
grep -qxF "  CC1: 3 captions" <<<"$out" || fail "SCC to .scc reads no three CC1 captions: $out"
cmp -s "$work/copy.scc" "$scc" || fail "SCC to .scc differs from ScenaristCaptions.scc"
"$convert" "$scc" "$work/out.mcc" >/dev/null || fail "SCC to .mcc exits with $?"
grep -qx "Time Code Rate=30DF"$'\r' "$work/out.mcc" || fail "the MCC file lacks the SCC file's 30 drop-frame rate"
"$convert" "$work/out.mcc" "$work/back.scc" >/dev/null || fail "MCC to .scc exits with $?"
cmp -s "$work/back.scc" "$scc" || fail "SCC by way of MCC differs from ScenaristCaptions.scc"
"$convert" "$scc" "$work/cc1.srt" >/dev/null || fail "SCC to .srt exits with $?"
grep -qxF "00:00:03,470 --> 00:00:06,439"$'\r' "$work/cc1.srt" || fail "SCC to .srt lacks the second caption's times"

# The EBU N19 fixture was written by the library: converted, it is written again unchanged.
"$convert" "$data/Teletext.stl" "$work/out.stl" >/dev/null || fail "EBU N19 to .stl exits with $?"
cmp -s "$work/out.stl" "$data/Teletext.stl" || fail "converting Teletext.stl changes it"
"$convert" "$data/Teletext.stl" "$work/teletext.srt" >/dev/null || fail "EBU N19 to .srt exits with $?"
cmp -s "$work/teletext.srt" "$data/Teletext.converted.srt" || fail "EBU N19 to .srt differs from Teletext.converted.srt"

expect_exit() {
  local code=$1
  shift
  "$@" >/dev/null 2>&1
  local got=$?
  ((got == code)) || fail "exit $got (not $code): ${*#"$convert"}"
}
expect_exit 1 "$convert" "$data/SubRipStyled.srt" "$work/out.scc"
expect_exit 1 "$convert" "$data/SubRipStyled.srt" "$work/open.stl"
expect_exit 1 "$convert" --format 9 "$data/SubRipStyled.srt" "$work/out.srt"
expect_exit 1 "$convert" "$work/missing.srt" "$work/out.srt"
expect_exit 1 "$convert" "$data/SubRipStyled.converted.vtt" "$work/out.srt"
expect_exit 1 "$convert" "$data/ttml/not-well-formed.xml" "$work/out.srt"
expect_exit 1 "$convert" "$data/ttml/not-tt.xml" "$work/out.srt"
expect_exit 1 "$convert" "$data/ttml/no-captions.xml" "$work/out.srt"
expect_exit 2 "$convert" "$data/SubRipStyled.srt"
expect_exit 2 "$convert" --format x "$data/SubRipStyled.srt" "$work/out.srt"
[[ -e $work/out.scc || -e $work/open.stl ]] && fail "a refused conversion wrote a file"

((status == 0)) && echo "kivcaption-convert: every case passed"
exit $status
