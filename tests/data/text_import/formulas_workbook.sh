#!/usr/bin/env bash
# Writes the workbooks with formula cells beside itself with LibreOffice Calc (Debian's
# libreoffice-calc-nogui), then prints their first sheets as xlrd reads them (python3-xlrd), so
# that the results the .xls files store can be checked by a reader that is not ours:
#   formulas.xlsx, formulas.xls  from formulas.fods (numbers, texts, a boolean, an error and an
#                                empty text as formula results; a second sheet with a formula);
#   formulas_long.xls            200 stations whose eastings and line names are formulas, long
#                                enough for the workbook stream to leave the compound file's
#                                mini stream.
# Each .xls comes from an .xlsx loaded with "recalculate always": LibreOffice writes the result
# of a text formula into an .xls only when it has calculated the formula since loading.
#   bash tests/data/text_import/formulas_workbook.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
profile="$(mktemp -d)"
work="$(mktemp -d)"
trap 'rm -rf "$profile" "$work"' EXIT
mkdir -p "$profile/user"
cat >"$profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
office=(soffice "-env:UserInstallation=file://$profile" --headless)

# The long table: row 1 a header, then L2 / 500000 / 6100000 / 1, each later row's line name
# and easting formulas of the row above (=A2, =B2+20), its gravity a number.
/usr/bin/python3 - "$here/formulas.fods" "$work/formulas_long.fods" <<'PY'
import sys
head, body = open(sys.argv[1], encoding="utf-8").read().split("<office:body>")
def cell(kind, value, formula=None):
    f = ' table:formula="of:=%s"' % formula if formula else ""
    if kind == "s":
        return '<table:table-cell%s office:value-type="string" office:string-value="%s"><text:p>%s</text:p></table:table-cell>' % (f, value, value)
    return '<table:table-cell%s office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (f, value, value)
rows = ["<table:table-row>" + "".join(cell("s", t) for t in ("Line", "Easting", "Northing", "Grav")) + "</table:table-row>"]
for i in range(200):
    r = i + 2
    line = cell("s", "L2", "[.A%d]" % (r - 1) if i else None)
    east = cell("f", 500000 + 20 * i, "[.B%d]+20" % (r - 1) if i else None)
    rows.append("<table:table-row>" + line + east + cell("f", 6100000) + cell("f", 1 + i % 7) + "</table:table-row>")
doc = head + '<office:body><office:spreadsheet><table:table table:name="Long">' + "".join(rows) + "</table:table></office:spreadsheet></office:body></office:document>\n"
open(sys.argv[2], "w", encoding="utf-8").write(doc)
PY

"${office[@]}" --convert-to xlsx --outdir "$work" "$here/formulas.fods" "$work/formulas_long.fods" >/dev/null
mkdir "$work/xls"
"${office[@]}" --convert-to xls --outdir "$work/xls" "$work/formulas.xlsx" "$work/formulas_long.xlsx" >/dev/null
cp "$work/formulas.xlsx" "$work/xls/formulas.xls" "$work/xls/formulas_long.xls" "$here/"
/usr/bin/python3 - "$here/formulas.xls" "$here/formulas_long.xls" <<'PY'
import sys
import xlrd
for name in sys.argv[1:]:
    sheet = xlrd.open_workbook(name).sheet_by_index(0)
    print(name)
    for r in range(sheet.nrows):
        if r < 6 or r == sheet.nrows - 1:
            print([(xlrd.sheet.ctype_text[c.ctype], c.value) for c in sheet.row(r)])
PY
