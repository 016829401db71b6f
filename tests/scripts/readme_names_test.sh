#!/usr/bin/env bash
# The README names every fuzz target, benchmark and example file of the source tree; omissions
# planted in a scratch copy (a name taken out of the README, a benchmark, an example file or a
# fuzz target added) make the check fail and name what is missing.
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check_readme_names.py"
# Debian's interpreter, isolated from the user's modules and PYTHON* settings (not the
# python3 that comes first on PATH).
python=(/usr/bin/python3 -I)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"${python[@]}" "$check" "$source_dir" || { echo "the README of the source tree leaves names out"; exit 1; }

# A scratch tree holding what the check reads; example files only need their names.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts" "$work/tree/bench" "$work/tree/examples"
  cp "$source_dir/README.md" "$work/tree/"
  cp "$source_dir/scripts/fuzz.sh" "$work/tree/scripts/"
  cp "$source_dir/bench/CMakeLists.txt" "$work/tree/bench/"
  for f in "$source_dir"/examples/*; do : > "$work/tree/examples/$(basename "$f")"; done
}

failed=0
# expect <what was planted> <line the check must print>
expect() {
  local out
  if out=$("${python[@]}" "$check" "$work/tree"); then
    echo "$1: the check passed"; failed=1
  elif ! grep -qxF "$2" <<<"$out"; then
    echo "$1: expected \"$2\", got:"; echo "$out"; failed=1
  fi
}

fresh
sed -i 's/`xls_reader_fuzz`/`xls_reader`/' "$work/tree/README.md"
expect "xls_reader_fuzz left out" \
  "README.md does not name the fuzz target of scripts/fuzz.sh xls_reader_fuzz"

fresh
sed -i 's|^\(  \[gm_reader_fuzz\]=.*\)$|\1\n  [planted_fuzz]=src/io/planted_fuzz|' "$work/tree/scripts/fuzz.sh"
expect "a fuzz target added" \
  "README.md does not name the fuzz target of scripts/fuzz.sh planted_fuzz"

fresh
sed -i '/bench\/bench_layered_joint/d; s/`bench_layered_joint`/the joint benchmark/' \
  "$work/tree/README.md"
expect "bench_layered_joint left out" \
  "README.md does not name the benchmark of bench/ bench_layered_joint"

fresh
# Named only as the start of a longer name: not named.
echo 'kestrane_add_bench(bench_layered SOURCES layered_bench.cpp DEPS soundings)' \
  >> "$work/tree/bench/CMakeLists.txt"
expect "a benchmark added" "README.md does not name the benchmark of bench/ bench_layered"

fresh
: > "$work/tree/examples/line1.m"
expect "an example file added" "README.md does not name the file of examples/ line1.m"

fresh
sed -i 's/ (with `.png`)//' "$work/tree/README.md"
expect "the picture beside the section file left out" \
  "README.md does not name the file of examples/ plan_background.png"

fresh
"${python[@]}" "$check" "$work/tree" >/dev/null || { echo "an unchanged copy fails"; failed=1; }
exit $failed
