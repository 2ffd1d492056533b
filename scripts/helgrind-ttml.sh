#!/usr/bin/env bash
# Runs the parallel timed-text decode tests under helgrind, which sees what the decode tasks
# do inside the system's Xerces (ThreadSanitizer sees only instrumented code). Any report
# fails the run. Usage: helgrind-ttml.sh path/to/kiv_ttml_tests [more gtest arguments]
set -euo pipefail
tests=${1:?usage: helgrind-ttml.sh path/to/kiv_ttml_tests [gtest arguments]}
shift
here=$(cd "$(dirname "$0")" && pwd)
# The tests that decode with "ParallelizeTTMLDecode" on (the default) on the older path, from
# copies and from extracted content.
filter='TtmlDecoderTest.*:TtmlWindowContentTest.*:CaptionXmlFileParserTest.*:ThreadCounts/TtmlParallelDecodeTest.EqualsSerial/8ThreadsWithComments'
exec valgrind --tool=helgrind --error-exitcode=1 --quiet \
  --suppressions="$here/helgrind-suppressions.supp" \
  "$tests" --gtest_filter="$filter" "$@"
