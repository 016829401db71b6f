#!/usr/bin/env bash
# No designer-numbered name is left in the source tree; names planted in a scratch tree are found
# with their file and line in code and comments, while string literals and "quoted" names in
# comments (texts such as stored objectName strings) pass.
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check_designer_names.py"
# Debian's interpreter, isolated from the user's modules and PYTHON* settings (not the
# python3 that comes first on PATH).
python=(/usr/bin/python3 -I)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"${python[@]}" "$check" "$source_dir" || { echo "the source tree holds designer-numbered names"; exit 1; }

mkdir -p "$work/src/m/include/m"
cat > "$work/src/m/include/m/dialogs.h" <<'EOF'
#pragma once
#include "m/Tdepfrm1.h"
class QLineEdit;
// "CheckBox2" stays a text, as does the "Edit1" of the design
struct DepthDialog {
    QLineEdit *depthEdit = nullptr; // object name "Edit1"
    QLineEdit *Edit3 = nullptr; // a leftover: Edit3 as well
    void N12Click();
};
EOF
cat > "$work/src/m/dialogs.cpp" <<'EOF'
#include "m/include/m/dialogs.h"
/* Tbhfrm1 in a block comment */
const char *kStored = "SpeedButton7";
const char *kRaw = R"(Button1 Label2)";
void DepthDialog::N12Click() { Edit3 = findChild<QLineEdit *>("Edit3"); }
EOF
expected="src/m/dialogs.cpp:2: Tbhfrm1
src/m/dialogs.cpp:5: N12Click
src/m/dialogs.cpp:5: Edit3
src/m/include/m/dialogs.h:7: Edit3
src/m/include/m/dialogs.h:7: Edit3
src/m/include/m/dialogs.h:8: N12Click"
if out=$("${python[@]}" "$check" "$work"); then
  echo "planted names passed the check"; exit 1
fi
if [ "$out" != "$expected" ]; then
  echo "expected:"; echo "$expected"; echo "got:"; echo "$out"; exit 1
fi
