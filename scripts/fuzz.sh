#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time:
#   scripts/fuzz.sh [seconds per target, default 60]
# New inputs go to a temporary corpus; the committed fixtures only seed it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target gm_reader_fuzz

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
corpus="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -rf "$corpus" "$log"' EXIT
if ! build/fuzz/src/survey/gm_reader_fuzz -max_total_time="$seconds" -max_len=4096 \
    -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -dict=src/survey/fuzz/gm.dict \
    "$corpus" tests/data/gm examples >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz: gm_reader_fuzz failed; the input is kept in $artifacts"
  exit 1
fi
echo "fuzz: gm_reader_fuzz $(grep -E '^Done [0-9]+ runs' "$log" || echo 'finished') clean"
