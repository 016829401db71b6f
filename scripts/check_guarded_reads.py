#!/usr/bin/env python3
"""Every file the user picks is read through the one guard (numerics/data_file.h).

    scripts/check_guarded_reads.py [source root]

Reads every .h/.cpp under src/ but the tests and fuzz targets and fails, naming the file, the line
and the text, where a file is opened for reading by another way: a stream, the C library, QFile,
Qt's image and SVG readers given a file name, an image's load(), or the system's open(). A pipe
or a device opened that way keeps the program waiting or never ends. The few places below read
files that are no user's choice (the guard itself, the settings file, files the program has just
written); each says why. Resources (":/...") and bytes already in memory pass.
"""
import os
import re
import sys

OPENS = [
    ("a stream", re.compile(r"\bstd::(i|)fstream\b")),
    ("the C library", re.compile(r"\bfopen\s*\(")),
    ("QFile", re.compile(r"\bQFile(\s+\w+)?\s*[({]")),
    ("an image reader on a name", re.compile(r"\bQImageReader(\s+\w+)?\s*\(\s*(?![&)])")),
    ("an SVG reader on a name",
     re.compile(r"\bQSvgRenderer(\s+\w+)?\s*\(\s*(?![*)]|QByteArray|QStringLiteral\(\":/|\":/)")),
    ("an image made from a name", re.compile(r"\bQ(Image|Pixmap)\s+\w+\s*\(\s*(QString|\w*([Ff]ile|[Nn]ame|[Pp]ath))")),
    ("an image's load()", re.compile(r"\.load\(\s*[\w:.()>-]*([Ff]ile|[Nn]ame|[Pp]ath)")),
    ("the system's open()", re.compile(r"(?<![\w.>])::open\s*\(")),
]

# File -> (what its matched line must hold, why it may). One entry per place.
ALLOWED = {
    "numerics/data_file.cpp": [("::open(", "the guard itself")],
    "numerics/ini_file.cpp": [("::open(", "the settings file, opened without blocking and checked")],
    "numerics/file_replace.cpp": [
        ("O_WRONLY", "the temporary file of a replacing write"),
        ("O_DIRECTORY", "the folder synced after a replacing write"),
    ],
    "numerics/memory_budget.cpp": [("/proc/self/statm", "the process's own memory figures")],
    "io/xls_reader.cpp": [("/dev/null", "the reader's child process silences its output")],
    "views/model_sheet.cpp": [("scratch", "the workbook the program has just written")],
    "charts/dxf_writer.cpp": [("scratch", "the drawing the program has just written")],
    "charts/picture_files.cpp": [("QFile f(fileName)", "the bitmap the program has just saved")],
}


def is_comment(line):
    stripped = line.lstrip()
    return stripped.startswith("//") or stripped.startswith("*") or stripped.startswith("/*")


def violations(root):
    src = os.path.join(root, "src")
    found = []
    for folder, dirs, files in os.walk(src):
        dirs[:] = sorted(d for d in dirs if d not in ("tests", "fuzz"))
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            allowed = ALLOWED.get(rel, [])
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    if is_comment(line) or line.lstrip().startswith("#include"):
                        continue
                    for what, pattern in OPENS:
                        if not pattern.search(line):
                            continue
                        if any(mark in line for mark, _ in allowed):
                            continue
                        found.append(f"src/{rel}:{number}: opens a file by {what} outside the "
                                     f"guard: {line.strip()}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"guarded reads: {len(found)} place(s) open a file outside numerics/data_file.h; "
              "read a file the user picks with ReadTextFileBytes or OpenDataFile")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
