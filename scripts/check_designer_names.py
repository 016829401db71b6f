#!/usr/bin/env python3
"""Keeps windows, widgets and handlers named by what they are: fails on every designer-numbered
name (Tbhfrm1, Edit1, N12Click) in the sources under src/ outside string literals.

    scripts/check_designer_names.py [source root]

Code and comments are read alike, but a "quoted" name in a comment is a text and passes, as do
string literals: a designer name that a settings or project file stores stays as the widget's
objectName string. Each name found is printed with its file and line.
"""
import os
import re
import sys

DESIGNER = re.compile(
    r"^(?:T[a-z]+frm[0-9]*|(?:Edit|ComboBox|CheckBox|SpeedButton|Button|Label|RadioButton|"
    r"SpinEdit|Memo|StringGrid|BitBtn|GroupBox|RadioGroup|Panel|TrackBar|PopupMenu|Timer)"
    r"[0-9]+|N[0-9]+Click)$")

# Just enough C++ to tell code from comments and literals.
TOKEN = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<com>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<inc>\#\s*include\s*[<"][^>"\n]*[>"])
  | (?P<num>\.?[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*)
  | (?P<id>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<other>.)
    """,
    re.S | re.X,
)


def names_in(text):
    """(offset, name) of each designer-numbered name outside literals."""
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        pos = m.end()
        if m.lastgroup == "id":
            if DESIGNER.match(m.group()):
                yield m.start(), m.group()
        elif m.lastgroup == "com":
            comment = re.sub(r'"[^"\n]*"', lambda q: " " * len(q.group()), m.group())
            for w in re.finditer(r"\b[A-Za-z_]\w*\b", comment):
                if DESIGNER.match(w.group()):
                    yield m.start() + w.start(), w.group()


def leftovers(root):
    found = []
    top = os.path.join(root, "src")
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as fh:
                text = fh.read()
            for offset, name in names_in(text):
                found.append(f"{rel}:{text.count(chr(10), 0, offset) + 1}: {name}")
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    found = leftovers(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
