#!/usr/bin/env bash
# Checks that an independent reader accepts the timed text we write: a CEA-708 and an EBU-TT
# fixture are converted to media-time-base TTML with kivcaption-convert, in classic and in new
# writing, and the npm package imsc (its document parser, src/main/js/doc.js; the package's
# main module needs a browser) must report no error and see every paragraph with the times
# the document gives it. Documents in the SMPTE time base are left to our own reader: imsc
# refuses that time base by design.
#
# imsc is looked for in $IMSC_DIR (the package folder), else in
# /tmp/imsc-check/node_modules/imsc, where `npm install --prefix /tmp/imsc-check imsc` puts it
# (never inside the repository). Exits 77 (skipped) without node or the package.
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 kivcaption-convert tests/data"
  exit 2
fi
convert=$1
data=$2
imsc=${IMSC_DIR:-/tmp/imsc-check/node_modules/imsc}
if ! command -v node >/dev/null 2>&1; then
  echo "SKIP: node is not installed"
  exit 77
fi
if [[ ! -f $imsc/src/main/js/doc.js ]]; then
  echo "SKIP: no imsc package at $imsc (npm install --prefix /tmp/imsc-check imsc)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Prints "ok N" for a document imsc reads without error, with N paragraphs whose begin and end
# are those of the document's own p elements; else what went wrong.
cat >"$work/check.js" <<'EOF'
const fs = require("fs");
const path = require("path");
const imscDoc = require(path.join(process.argv[2], "src/main/js/doc.js"));
const xml = fs.readFileSync(process.argv[3], "utf8").replace(/^\uFEFF/, "");
const problems = [];
const handler = {
  info() {},
  warn(message) { console.error("imsc warning: " + message); },
  error(message) { problems.push("error: " + message); },
  fatal(message) { problems.push("fatal: " + message); throw new Error(message); },
};
let doc = null;
try {
  doc = imscDoc.fromXML(xml, handler);
} catch (e) {
  problems.push("thrown: " + e.message);
}
if (!doc) problems.push("no document");
// The times the document writes: hh:mm:ss.fff, or hh:mm:ss:ff at the document's frame rate.
const rate = Number((xml.match(/ttp:frameRate="(\d+)"/) || [])[1] || 30);
const [num, den] = ((xml.match(/ttp:frameRateMultiplier="(\d+) (\d+)"/) || [])[0] ? xml.match(/ttp:frameRateMultiplier="(\d+) (\d+)"/).slice(1) : ["1", "1"]).map(Number);
const seconds = (t) => {
  const f = t.split(":").map(Number);
  return f[0] * 3600 + f[1] * 60 + f[2] + (f.length > 3 ? f[3] / (rate * num / den) : 0);
};
const written = [...xml.matchAll(/<(?:tt:)?p [^>]*>/g)].map((m) => {
  const time = (name) => (m[0].match(new RegExp(" " + name + '="([^"]+)"')) || [])[1];
  return [seconds(time("begin")), seconds(time("end"))];
});
const seen = [];
const walk = (e) => {
  if (!e) return;
  if (e.kind === "p") seen.push([e.begin, e.end]);
  (e.contents || []).forEach(walk);
};
if (doc) walk(doc.body);
if (written.length === 0) problems.push("the document has no timed paragraph");
if (seen.length !== written.length) problems.push(`imsc sees ${seen.length} paragraphs of ${written.length}`);
written.forEach(([b, e], i) => {
  const s = seen[i];
  if (!s || Math.abs(s[0] - b) > 1e-6 || Math.abs(s[1] - e) > 1e-6) {
    problems.push(`paragraph ${i}: written ${b}-${e}, imsc sees ${s ? s.join("-") : "nothing"}`);
  }
});
if (problems.length) {
  console.log(problems.slice(0, 10).join("\n"));
  process.exit(1);
}
console.log("ok " + seen.length);
EOF

checked=0
for input in "$data/ttml/media-708.xml" "$data/ttml/media-ebu-tt.xml"; do
  for writing in false true; do
    out="$work/$(basename "${input%.*}")-$writing.xml"
    if ! "$convert" --debug "New_XML_Caption_Writing=$writing" "$input" "$out" >/dev/null; then
      echo "FAIL: $input could not be written as timed text"
      status=1
      continue
    fi
    if ! grep -q 'ttp:timeBase="media"' "$out"; then
      echo "FAIL: $out is not in the media time base"
      status=1
      continue
    fi
    if result=$(node "$work/check.js" "$imsc" "$out"); then
      echo "$(basename "$input"), New_XML_Caption_Writing=$writing: $result"
      checked=$((checked + 1))
    else
      echo "FAIL: $(basename "$input"), New_XML_Caption_Writing=$writing:"
      echo "$result"
      status=1
    fi
  done
done
((status == 0)) && echo "imsc: $checked documents read without error, every paragraph timed"
exit $status
