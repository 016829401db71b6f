#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time:
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Without target names every target runs. New inputs go to a temporary corpus; the committed
# fixtures only seed it. The memory limit is libFuzzer's default; the time-out per input too.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen

# name, binary, extra options, seed folders
declare -A binary=(
  [gm_reader_fuzz]=src/survey/gm_reader_fuzz
  [open_path_fuzz]=src/interp/open_path_fuzz
  [settings_file_fuzz]=src/app/core/settings_file_fuzz
  [settings_text_fuzz]=src/charts/settings_text_fuzz
  [table_file_fuzz]=src/charts/table_file_fuzz
  [project_reader_fuzz]=src/io/project_reader_fuzz
  [layers_reader_fuzz]=src/io/layers_reader_fuzz
  [srt_reader_fuzz]=src/soundings/srt_reader_fuzz
  [borehole_reader_fuzz]=src/boreholes/borehole_reader_fuzz
  [segy_reader_fuzz]=src/io/segy_reader_fuzz
  [model_text_fuzz]=src/io/model_text_fuzz
  [dxf_reader_fuzz]=src/views/dxf_reader_fuzz
  [sect3d_project_fuzz]=src/views/sect3d_project_fuzz
  [text_import_fuzz]=src/io/text_import_fuzz
  [topography_table_fuzz]=src/io/topography_table_fuzz
  [sounding_files_fuzz]=src/soundings/sounding_files_fuzz
  [tem_files_fuzz]=src/soundings/tem_files_fuzz
  [polygon_block_fuzz]=src/io/polygon_block_fuzz
  [xlsx_reader_fuzz]=src/io/xlsx_reader_fuzz
  [xls_reader_fuzz]=src/io/xls_reader_fuzz
  [xls_formulas_fuzz]=src/io/xls_formulas_fuzz
)
declare -A options=(
  [gm_reader_fuzz]="-max_len=4096 -dict=src/survey/fuzz/gm.dict"
  # Room for a plain project (its reserved values take about 9 kB) beside the data files.
  [open_path_fuzz]="-max_len=16384 -dict=src/survey/fuzz/gm.dict"
  [settings_file_fuzz]="-max_len=8192"
  [settings_text_fuzz]="-max_len=2048"
  [table_file_fuzz]="-max_len=4096"
  # A project holds 1000 reserved values: its smallest plain file is about 9 kB.
  [project_reader_fuzz]="-max_len=16384"
  [layers_reader_fuzz]="-max_len=4096"
  [srt_reader_fuzz]="-max_len=4096"
  # A borehole file's header and smallest record take about 2 kB.
  [borehole_reader_fuzz]="-max_len=8192"
  # The headers take 3600 bytes; over 200 short traces (the reduction) fit in 64 kB.
  [segy_reader_fuzz]="-max_len=65536"
  [model_text_fuzz]="-max_len=4096"
  [dxf_reader_fuzz]="-max_len=8192 -dict=src/views/fuzz/dxf.dict"
  [sect3d_project_fuzz]="-max_len=4096"
  [text_import_fuzz]="-max_len=4096"
  [topography_table_fuzz]="-max_len=4096"
  [sounding_files_fuzz]="-max_len=4096"
  [tem_files_fuzz]="-max_len=4096"
  [polygon_block_fuzz]="-max_len=8192"
  # A workbook is a zip of XML parts: the smallest one written by a spreadsheet takes about 6 kB,
  # stored without compression about 17 kB.
  [xlsx_reader_fuzz]="-max_len=32768"
  # An .xls is a container of 512-byte sectors: the smallest workbooks take about 6 kB.
  [xls_reader_fuzz]="-max_len=8192"
  [xls_formulas_fuzz]="-max_len=16384"
)
declare -A seeds=(
  [gm_reader_fuzz]="tests/data/gm examples"
  [open_path_fuzz]="tests/data/gm examples tests/data/project"
  [settings_file_fuzz]="tests/data/settings"
  [settings_text_fuzz]="src/charts/fuzz/seeds"
  [table_file_fuzz]="src/charts/fuzz/table_seeds"
  [project_reader_fuzz]="tests/data/project"
  [layers_reader_fuzz]="tests/data/layers"
  [srt_reader_fuzz]="tests/data/srt"
  [borehole_reader_fuzz]="tests/data/boreholes"
  [segy_reader_fuzz]="tests/data/segy"
  [model_text_fuzz]="tests/data/model_text"
  [dxf_reader_fuzz]="tests/data/plan_map"
  [sect3d_project_fuzz]="tests/data/sect3d"
  [text_import_fuzz]="tests/data/text_import"
  [topography_table_fuzz]="tests/data/topography"
  [sounding_files_fuzz]="tests/data/soundings_text"
  [tem_files_fuzz]="tests/data/tdf tests/data/usf"
  [polygon_block_fuzz]="tests/data/polygons"
  [xlsx_reader_fuzz]="tests/data/spreadsheets"
  [xls_reader_fuzz]="tests/data/text_import"
  [xls_formulas_fuzz]="tests/data/text_import"
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(
    gm_reader_fuzz
    project_reader_fuzz
    open_path_fuzz
    settings_file_fuzz
    settings_text_fuzz
    layers_reader_fuzz
    srt_reader_fuzz
    borehole_reader_fuzz
    segy_reader_fuzz
    model_text_fuzz
    dxf_reader_fuzz
    sect3d_project_fuzz
    text_import_fuzz
    topography_table_fuzz
    sounding_files_fuzz
    table_file_fuzz
    tem_files_fuzz
    polygon_block_fuzz
    xlsx_reader_fuzz
    xls_reader_fuzz
    xls_formulas_fuzz
  )
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for t in "${targets[@]}"; do
  corpus="$(mktemp -d)"
  log="$(mktemp)"
  # shellcheck disable=SC2086
  if ! "build/fuzz/${binary[$t]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$t-" ${options[$t]} "$corpus" ${seeds[$t]} >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $t failed; the input is kept in $artifacts"
    rm -rf "$corpus" "$log"
    exit 1
  fi
  echo "fuzz: $t $(grep -E '^Done [0-9]+ runs' "$log" || echo 'finished') clean"
  rm -rf "$corpus" "$log"
done
