#!/usr/bin/env bash
# Reads every EBU N19 (.stl) file of a folder with the library's reader and lists, per file,
# whether it was read, its blocks, captions, rows, character code table and code page, and
# the text of each caption. A file is refused only when its header is one the format does
# not define. Each file read is then written as EBU N19 and read again, and the files whose
# captions, styles and places come back the same are counted.
# Usage: scripts/read-stl-corpus.sh [folder] [build directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$root/../shared/corpus/stl}
build=${2:-$root/build}
tests=$build/kiv_ebun19_tests
if [[ ! -x $tests ]]; then
  echo "no $tests: build first (scripts/bootstrap.sh)" >&2
  exit 2
fi
if [[ ! -d $folder ]]; then
  echo "no folder $folder" >&2
  exit 2
fi
KIV_STL_CORPUS=$(cd "$folder" && pwd) exec "$tests" --gtest_filter='EbuN19CorpusTest.*' --gtest_brief=1
