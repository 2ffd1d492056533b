#!/usr/bin/env bash
# Reads every timed-text file of the shared corpus on both reading paths and prints what
# came out of each. The corpus is not a test fixture: run this by hand after building.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-../shared/corpus/ttml}
build=${2:-build}
KIV_TTML_CORPUS=$(realpath "$corpus") "$build/kiv_ttml_tests" --gtest_filter='TtmlCorpusTest.*'
