#!/usr/bin/env bash
# The include-order check passes on the source tree and fails, naming the include, on includes
# planted in a scratch tree that run back up.
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check_module_order.py"
# Debian's interpreter, isolated from the user's modules and PYTHON* settings (not the
# python3 that comes first on PATH).
python=(/usr/bin/python3 -I)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"${python[@]}" "$check" "$source_dir" || { echo "the source tree breaks the module order"; exit 1; }

# Each case: file to plant, include it holds, whether the check must refuse it.
cases=(
  "io/planted.cpp|interp/main_window_state.h|refuse"
  "survey/planted.cpp|engine/sensitivity.h|refuse"
  "engine/include/engine/planted.h|charts/grad_palette.h|refuse"
  "views/planted.cpp|views/ui/chart3d.h|refuse"
  "soundings/ui/planted.cpp|io/ui/http_transport.h|refuse"
  "charts/planted.cpp|app/main_form.h|refuse"
  "numerics/tests/planted_test.cpp|survey/survey.h|refuse"
  "io/planted.cpp|soundings/tem_files.h|accept"
  "views/ui/planted.cpp|charts/grad_palette.h|accept"
  "app/planted.cpp|boreholes/ui/borehole_editor.h|accept"
  "survey/planted.cpp|local_header.h|accept"
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expect <<<"$c"
  rm -rf "$work/src"
  mkdir -p "$work/src/$(dirname "$file")"
  printf '#include <vector>\n#include "%s"\n' "$include" > "$work/src/$file"
  if out=$("${python[@]}" "$check" "$work"); then verdict=accept; else verdict=refuse; fi
  if [ "$verdict" != "$expect" ]; then
    echo "src/$file including $include: expected $expect, got $verdict"; failed=1
  elif [ "$expect" = refuse ] && ! grep -q "src/$file:2: .*\"$include\"" <<<"$out"; then
    echo "src/$file including $include: the message does not name the include:"; echo "$out"
    failed=1
  fi
done
exit $failed
