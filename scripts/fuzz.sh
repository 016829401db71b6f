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
cmake --build --preset fuzz --target gm_reader_fuzz project_reader_fuzz

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
corpus="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -rf "$corpus" "$log"' EXIT

# fuzz <binary> <max input length> <dictionary or ""> <seed folders...>
fuzz() {
  local binary="$1" maxlen="$2" dict="$3" name
  shift 3
  name="$(basename "$binary")"
  mkdir -p "$corpus/$name"
  local options=(-max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048
                 -artifact_prefix="$artifacts/")
  [ -n "$dict" ] && options+=(-dict="$dict")
  if ! "$binary" "${options[@]}" "$corpus/$name" "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $name failed; the input is kept in $artifacts"
    exit 1
  fi
  echo "fuzz: $name $(grep -E '^Done [0-9]+ runs' "$log" || echo 'finished') clean"
}

fuzz build/fuzz/src/survey/gm_reader_fuzz 4096 src/survey/fuzz/gm.dict tests/data/gm examples
# A project holds 1000 reserved values: its smallest plain file is about 9 kB.
fuzz build/fuzz/src/io/project_reader_fuzz 16384 "" tests/data/project
