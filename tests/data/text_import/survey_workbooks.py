#!/usr/bin/python3
# Writes survey.xls (xlwt) and survey.xlsx (openpyxl) from one table, so that the two readers
# can be checked against each other on files neither of them wrote; survey_1904.xls, the same
# table with dates counted from 1904; far_dates.xls, numbers shown as dates at the ends of the
# calendar; slow_date.xls, a number shown as a date millions of years ahead. Run it with Debian's python3
# (python3-xlwt, python3-openpyxl); it writes beside itself:
#   /usr/bin/python3 tests/data/text_import/survey_workbooks.py
import datetime
import os

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

# None is an empty cell; the fourth row is empty throughout.
ROWS = [
    ["Line", "Dist", "Gravity", "Mag", "Date", "Note"],
    ["L1", 0, 1.25, 50000, datetime.date(2024, 5, 14), "Профиль 1"],
    ["L1", 10, -0.75, 50010.5, datetime.datetime(2024, 5, 14, 10, 20, 30), None],
    [None, None, None, None, None, None],
    ["L1", 20, None, 49990, datetime.time(6, 30), "repeat"],
    [7, 30, 0.1, -12, datetime.date(1999, 12, 31), "repeat"],
    ["L2", 40, 1.5e-05, 6100500.25, None, None],
    ["L2", 123456789012, -2.5e+20, 1e15, None, "end"],
]
OTHER = [["ignored", 99], [1, 2]]

FORMATS = {datetime.date: "YYYY-MM-DD", datetime.datetime: "YYYY-MM-DD hh:mm:ss",
           datetime.time: "hh:mm:ss"}



def write_xls(name, rows, dates_1904=False):
    xls = xlwt.Workbook(encoding="utf-8")
    xls.dates_1904 = dates_1904
    sheet = xls.add_sheet("Survey")
    for i, row in enumerate(rows):
        for j, value in enumerate(row):
            if value is None:
                continue
            fmt = FORMATS.get(type(value))
            if isinstance(value, tuple):  # (number, format)
                sheet.write(i, j, value[0], xlwt.easyxf(num_format_str=value[1]))
            elif fmt:
                sheet.write(i, j, value, xlwt.easyxf(num_format_str=fmt))
            else:
                sheet.write(i, j, value)
    other = xls.add_sheet("Other")
    for i, row in enumerate(OTHER):
        for j, value in enumerate(row):
            other.write(i, j, value)
    xls.save(os.path.join(HERE, name))


write_xls("survey.xls", ROWS)
write_xls("survey_1904.xls", ROWS, dates_1904=True)
# 1 is 1900-01-01, 60 the 29 February 1900 that Excel counts, 2958465 is 9999-12-31.
write_xls("far_dates.xls", [[(n, "YYYY-MM-DD") for n in (1, 60, 61, 2958465, 3000000)],
                            [(2958465.75, "YYYY-MM-DD hh:mm:ss")]])
write_xls("slow_date.xls", [[(2147483647, "YYYY-MM-DD")]])

xlsx = openpyxl.Workbook()
sheet = xlsx.active
sheet.title = "Survey"
for i, row in enumerate(ROWS):
    for j, value in enumerate(row):
        if value is not None:
            sheet.cell(row=i + 1, column=j + 1, value=value)
other = xlsx.create_sheet("Other")
for row in OTHER:
    other.append(row)
xlsx.save(os.path.join(HERE, "survey.xlsx"))
