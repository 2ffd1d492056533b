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

# Extensions in any case, and .ttml and .imsc as timed text, name the reader and the writer.
cp "$scc" "$work/Upper.SCC"
"$convert" "$work/Upper.SCC" "$work/mixed.Srt" >/dev/null || fail ".SCC to .Srt exits with $?"
cmp -s "$work/mixed.Srt" "$work/cc1.srt" || fail ".SCC to .Srt differs from .scc to .srt"
for ext in ttml imsc TTML; do
  cp "$data/ttml/dfxp-styled.dfxp" "$work/styled.$ext"
  "$convert" "$work/styled.$ext" "$work/$ext.srt" >/dev/null || fail ".$ext to .srt exits with $?"
  cmp -s "$work/$ext.srt" "$data/ttml/dfxp-styled.converted.srt" || fail ".$ext reads otherwise than .dfxp"
done

# --from names the reader of a file whose name says nothing.
cp "$data/SubRipStyled.srt" "$work/captions.txt"
cp "$data/SubRipStyled.srt" "$work/noextension"
for in in captions.txt noextension; do
  "$convert" --from srt "$work/$in" "$work/from.srt" >/dev/null || fail "--from srt $in exits with $?"
  cmp -s "$work/from.srt" "$data/SubRipStyled.converted.srt" || fail "--from srt $in reads otherwise"
done
"$convert" --from SCC "$work/Upper.SCC" "$work/from.scc" >/dev/null || fail "--from SCC exits with $?"
cmp -s "$work/from.scc" "$scc" || fail "--from SCC reads otherwise"
message=$("$convert" "$work/captions.txt" "$work/out.srt" 2>&1)
[[ $? == 1 && $message == *"--from"* ]] || fail "an unknown input extension does not point to --from: $message"

# A file of several lists (made by the library: the SCC fixture as CC1, the EBU N19 one moved
# to CC3, the DFXP one to service 1, smpte-608-25.xml to service 2): the list written is the
# one asked for, and the converter says which it took.
several=$data/SeveralLists.mcc
while IFS='|' read -r options taken text; do
  # shellcheck disable=SC2086
  out=$("$convert" $options "$several" "$work/taken.srt") || { fail "'$options' exits with $?"; continue; }
  grep -qxF "list taken: $taken" <<<"$out" || fail "'$options': not 'list taken: $taken' in: $out"
  grep -qF "$text" "$work/taken.srt" || fail "'$options': the SubRip file lacks '$text'"
done <<'CASES'
|CC1|Caption #1
--channel CC3|CC3|Grüß Gott
--channel cc1|CC1|Caption #1
--service 1|Service 1|First line
--service=2|Service 2|Hello there
--channel CC3 --as cc1|CC1, moved from CC3|Grüß Gott
CASES
out=$("$convert" "$several" "$work/all.mcc") || fail "several lists to .mcc exits with $?"
grep -qxF "lists taken: CC1, CC3, Service 1, Service 2" <<<"$out" || fail "MCC does not take every list: $out"
message=$("$convert" --channel CC2 "$several" "$work/cc2.srt" 2>&1)
[[ $? == 1 && $message == *"holds no CC2 list (it holds CC1, CC3, Service 1, Service 2)"* ]] ||
  fail "a missing channel is not refused so: $message"

# --as moves the captions into another stream format; read back, they keep text and times.
message=$("$convert" "$data/Teletext.stl" "$work/teletext.scc" 2>&1)
[[ $? == 1 && $message == *"--as cc1"* ]] || fail "EBU N19 to .scc does not name --as cc1: $message"
"$convert" --as cc1 "$data/Teletext.stl" "$work/teletext.scc" >/dev/null || fail "--as cc1 EBU N19 to .scc exits with $?"
cmp -s "$work/teletext.scc" "$data/Teletext.as-cc1.scc" || fail "--as cc1 EBU N19 differs from Teletext.as-cc1.scc"
"$convert" "$work/teletext.scc" "$work/teletext-back.srt" >/dev/null || fail "the moved SCC does not read back"
cmp -s "$work/teletext-back.srt" "$data/Teletext.as-cc1.srt" || fail "the moved SCC reads back otherwise"
cp "$data/ttml/dfxp-styled.dfxp" "$work/open.ttml"
message=$("$convert" "$work/open.ttml" "$work/open.mcc" 2>&1)
[[ $? == 1 && $message == *"--as cc1"* ]] || fail "open captions to .mcc do not name --as cc1: $message"
"$convert" --as cc1 "$work/open.ttml" "$work/open.mcc" >/dev/null || fail "--as cc1 open TTML to .mcc exits with $?"
"$convert" "$work/open.mcc" "$work/open-back.srt" >/dev/null || fail "the moved MCC does not read back"
cmp -s "$work/open-back.srt" "$data/ttml/dfxp-styled.as-cc1.srt" || fail "the moved MCC reads back otherwise"
"$convert" --as teletext "$work/teletext.scc" "$work/teletext.stl" >/dev/null || fail "--as teletext SCC to .stl exits with $?"
"$convert" "$work/teletext.stl" "$work/teletext-stl.srt" >/dev/null || fail "the moved EBU N19 does not read back"
grep -qF "Grüß Gott" "$work/teletext-stl.srt" || fail "--as teletext loses the text"

# --feature turns a host feature on or off before the work.
message=$("$convert" --feature VttCaptionExport=off "$data/SubRipStyled.srt" "$work/off.vtt" 2>&1)
[[ $? == 1 && $message == *"VttCaptionExport=on"* ]] || fail "--feature VttCaptionExport=off still writes WebVTT: $message"
"$convert" --feature TTML.UseNewXMLReading=on "$data/ttml/dfxp-styled.dfxp" "$work/newer.srt" >/dev/null ||
  fail "--feature TTML.UseNewXMLReading=on exits with $?"
cmp -s "$work/newer.srt" "$data/ttml/dfxp-styled.converted.srt" && fail "--feature TTML.UseNewXMLReading=on reads as before"

# Ctrl-C (raised at the first progress call) cancels: the process ends by SIGINT, the target
# keeps what it held, no temporary is left. Without a terminal no progress is drawn.
mkdir "$work/tmp"
while IFS='|' read -r in options; do
  echo kept >"$work/cancelled.scc"
  # shellcheck disable=SC2086
  KIVCAPTION_CONVERT_INTERRUPT_AT_PROGRESS=1 TMPDIR=$work/tmp "$convert" $options "$in" "$work/cancelled.scc" \
    >/dev/null 2>"$work/cancel.err"
  got=$?
  ((got == 130)) || fail "a cancelled conversion of ${in##*/} ends with $got, not by SIGINT"
  grep -qF "cancelled; nothing written" "$work/cancel.err" || fail "a cancel is not reported: $(cat "$work/cancel.err")"
  [[ $(cat "$work/cancelled.scc") == kept ]] || fail "a cancelled conversion of ${in##*/} changed the target"
  [[ -z $(ls -A "$work/tmp") ]] || fail "a cancel of ${in##*/} left a temporary file"
done <<CASES
$data/ttml/dfxp-styled.dfxp|--as cc1
$data/SubRipStyled.srt|--as cc1
$work/captions.txt|--from srt --as cc1
CASES
ls "$work" | grep -q '^cancelled.scc.' && fail "a cancel left a temporary beside the target"
"$convert" "$data/ttml/dfxp-styled.dfxp" "$work/quiet.srt" >/dev/null 2>"$work/quiet.err" || fail "dfxp to .srt exits with $?"
[[ -s $work/quiet.err ]] && fail "progress drawn without a terminal: $(od -c "$work/quiet.err" | head -3)"
# On a terminal (where script(1) can give one) the bar shows the reading's progress.
if command -v script >/dev/null && bar=$(script -qfec "$convert $data/ttml/dfxp-styled.dfxp $work/bar.srt" /dev/null); then
  [[ $bar == *"reading "*"] "*"%"* ]] || fail "no progress bar on a terminal: $bar"
fi

# --help shows every option with an example; each kind of failure says which it is.
help=$("$convert" --help) || fail "--help exits with $?"
for option in --from --format --channel --service --as --feature --debug --list; do
  sed -n "/^  $option /,/^  --/p" <<<"$help" | grep -qE "^ +e\.g\. kivcaption-convert (.* )?$option" ||
    fail "--help shows $option without an example"
done
while IFS='|' read -r code kind arguments; do
  message=$(eval "\"\$convert\" $arguments" 2>&1 >/dev/null)
  got=$?
  ((got == code)) || fail "exit $got (not $code): $arguments"
  [[ $message == *"$kind"* ]] || fail "$arguments: the message does not say '$kind': $message"
done <<CASES
1|input refused|"$work/missing.srt" "$work/out.srt"
1|input refused|"$data/ttml/not-tt.xml" "$work/out.srt"
1|nothing to write|"$data/ttml/no-captions.xml" "$work/out.srt"
1|nothing to write|"$data/SubRipStyled.srt" "$work/out.txt"
1|nothing to write|"$data/SubRipStyled.srt" "$work/out.scc"
2|usage error|--as cc9 "$data/SubRipStyled.srt" "$work/out.scc"
2|usage error|--from vtt "$data/SubRipStyled.srt" "$work/out.srt"
2|usage error|--channel CC5 "$several" "$work/out.srt"
2|usage error|--service 7 "$several" "$work/out.srt"
2|usage error|--channel CC1 --service 1 "$several" "$work/out.srt"
2|usage error|--feature VttCaptionExport=maybe "$data/SubRipStyled.srt" "$work/out.vtt"
2|usage error|--unknown "$data/SubRipStyled.srt" "$work/out.srt"
2|usage error|"$data/SubRipStyled.srt" "$work/out.srt" "$work/third.srt"
2|usage error|--as
CASES
[[ -e $work/out.scc || -e $work/out.txt ]] && fail "a refused conversion wrote a file"

((status == 0)) && echo "kivcaption-convert: every case passed"
exit $status
