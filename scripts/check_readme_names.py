#!/usr/bin/env python3
"""Keeps the README telling what the tree holds: every fuzz target of scripts/fuzz.sh, every
benchmark of bench/ and every file of examples/ is named in README.md.

    scripts/check_readme_names.py [source root]

Fails, naming each one the README leaves out. An example file also counts as named where a table
row names a file of the same stem and gives this file's extension beside it
(`plan_background.sec` (with `.png`) names plan_background.png).
"""
import os
import re
import sys


def fuzz_targets(root):
    """The names of scripts/fuzz.sh: its binaries and the list it runs without arguments."""
    with open(os.path.join(root, "scripts", "fuzz.sh"), encoding="utf-8") as f:
        text = f.read()
    names = set(re.findall(r"^\s*\[(\w+)\]=", text, re.M))
    default = re.search(r"^\s*targets=\(\s*\n(.*?)^\s*\)", text, re.M | re.S)
    if default:
        names.update(default.group(1).split())
    return sorted(names)


def benchmarks(root):
    """The executables bench/CMakeLists.txt makes."""
    with open(os.path.join(root, "bench", "CMakeLists.txt"), encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    names = re.findall(r"\b(?:kestrane_add_bench|add_executable)\(\s*(\w+)", text)
    return sorted(set(names) - {"${name}"})


def examples(root):
    folder = os.path.join(root, "examples")
    return sorted(f for f in os.listdir(folder)
                  if not f.startswith(".") and os.path.isfile(os.path.join(folder, f)))


def named(text, name):
    return re.search(r"(?<![\w.])" + re.escape(name) + r"(?![\w])", text) is not None


def named_beside(readme, name):
    """A table row naming a file of the same stem, with this file's extension in backticks."""
    stem, ext = os.path.splitext(name)
    if not ext:
        return False
    for line in readme.splitlines():
        if line.lstrip().startswith("|") and "`" + ext + "`" in line and \
                re.search(r"`" + re.escape(stem) + r"\.\w+`", line):
            return True
    return False


def missing(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    out = []
    for kind, names, beside in (("fuzz target of scripts/fuzz.sh", fuzz_targets(root), False),
                                ("benchmark of bench/", benchmarks(root), False),
                                ("file of examples/", examples(root), True)):
        for name in names:
            if not named(readme, name) and not (beside and named_beside(readme, name)):
                out.append(f"README.md does not name the {kind} {name}")
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    found = missing(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
