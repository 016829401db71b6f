#!/usr/bin/env bash
# Applies the tables of scripts/rename_map/ one at a time, each as its own commit: the rename,
# the dev build, the tests of the modules it touched, then `git commit`. Stops at the first
# table the script cannot place a name of, or whose build or tests fail, leaving that table's
# changes in the tree.
#
#   scripts/rename_by_window.sh [TABLE ...]      (table names without .tsv; none: all of them)
#
# Run it from a clean tree with the build configured (`cmake --preset dev`); JOBS (default 3)
# sets the build's and the tests' parallelism. At the end it lists any designer-numbered name
# still left in src/ (a name newer code added that no table knows yet).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-3}"
tables=("$@")
if [ ${#tables[@]} -eq 0 ]; then
  for f in scripts/rename_map/*.tsv; do tables+=("$(basename "$f" .tsv)"); done
fi

# The ctest prefixes of the modules a change touched; a translation file counts as app's.
test_prefixes() {
  git diff --name-only -- src translations bench | python3 -c '
import sys
out = set()
for f in sys.stdin.read().split():
    p = f.split("/")
    if p[0] == "translations":
        out.add("app_tests")
    elif p[0] == "src" and len(p) > 2:
        m = p[1]
        if m == "app":
            out.add("appcore_tests" if p[2] == "core" else "app_tests")
        elif m == "charts":
            out.update(["charts_logic_tests", "charts_widget_tests"])
        elif p[2] == "ui":
            out.add(m + "_ui_tests")
            if m == "views":
                out.add("views_gl_tests")
        else:
            out.add(m + "_tests")
print("|".join(sorted(out)))'
}

# "Tbhfrm1 becomes BoreholeEditor, its widgets and handlers named by what they are (…tsv)".
message() {
  python3 - "$1" <<'EOF'
import sys
table = sys.argv[1]
sections = []
for line in open(f"scripts/rename_map/{table}.tsv", encoding="utf-8"):
    cells = line.rstrip("\n").split("\t")
    if not line.strip() or line.lstrip().startswith("#"):
        continue
    if cells[0] == "class":
        sections.append([cells[1], cells[2], 0])
    elif cells[0] not in ("in", "keep", "text"):
        sections[-1][2] += 1
parts = []
for old, new, members in sections:
    text = f"{old} becomes {new}" if old != new else old
    if members:
        text += (", its" if old != new else ": its") + " widgets and handlers named by what they are"
    parts.append(text)
print("; ".join(parts) + f" (rename_map/{table}.tsv)")
EOF
}

for table in "${tables[@]}"; do
  echo "== $table"
  python3 scripts/apply_renames.py "$table"
  if git diff --quiet -- src translations bench; then
    echo "   nothing to rename"
    continue
  fi
  cmake --build --preset dev -j "$jobs"
  prefixes="$(test_prefixes)"
  if [ -n "$prefixes" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" \
      ctest --preset dev -j "$jobs" -R "^($prefixes)\." --output-on-failure
  fi
  git add -A src translations bench
  git commit -q -m "$(message "$table")"
done
python3 scripts/apply_renames.py --leftovers
