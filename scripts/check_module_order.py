#!/usr/bin/env python3
"""Keeps the module graph one-way: a module's sources include only modules below it.

    scripts/check_module_order.py [source root]

Reads every .h/.cpp under src/ (the module's tests and fuzz targets count as its own code) and
fails, naming the file, the line and the include, where an include runs back up. The table below
is the one place that says which module may include which; CMake's check that no headless module
links Qt stays as it is.
"""
import os
import re
import sys

# Module -> the modules its sources may include besides itself. Lowest first.
HEADLESS = ["numerics", "survey", "engine", "transforms", "soundings", "boreholes", "io",
            "views", "interp"]
BELOW = {
    "numerics": [],
    "survey": ["numerics"],
    "engine": ["survey", "numerics"],
    "transforms": ["engine", "survey", "numerics"],
    "soundings": ["engine", "survey", "numerics"],
    "boreholes": ["survey", "numerics"],
    "io": ["transforms", "soundings", "boreholes", "engine", "survey", "numerics"],
    "views": ["io", "transforms", "soundings", "boreholes", "engine", "survey", "numerics"],
    "interp": ["views", "io", "transforms", "soundings", "boreholes", "engine", "survey",
               "numerics"],
    # Qt Widgets from here up.
    "charts": HEADLESS,
}
# Each module's ui/ twin sits above charts; the twins do not include each other.
for twin in ["transforms", "soundings", "boreholes", "io", "views"]:
    BELOW[twin + "_ui"] = ["charts"] + HEADLESS
BELOW["app"] = ["charts"] + HEADLESS + [m for m in BELOW if m.endswith("_ui")]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of_file(rel):
    """src/<m>/ui/... is <m>_ui; every other file under src/<m>/ is <m>."""
    parts = rel.split("/")
    if len(parts) > 2 and parts[1] == "ui":
        return parts[0] + "_ui"
    return parts[0]


def module_of_include(path):
    """"engine/x.h" names engine, "views/ui/x.h" names views_ui; other paths are local."""
    parts = path.split("/")
    if len(parts) < 2 or parts[0] not in HEADLESS + ["charts", "app"]:
        return None
    if parts[1] == "ui" and parts[0] + "_ui" in BELOW:
        return parts[0] + "_ui"
    return parts[0]


def violations(root):
    src = os.path.join(root, "src")
    found = []
    unknown = set()
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            mod = module_of_file(rel)
            if mod not in BELOW:
                if mod not in unknown:
                    unknown.add(mod)
                    found.append(f"src/{rel}: {mod!r} is not in the module table")
                continue
            allowed = set(BELOW[mod]) | {mod}
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = module_of_include(match.group(1))
                    if target is not None and target not in allowed:
                        found.append(f'src/{rel}:{number}: {mod} includes "{match.group(1)}" '
                                     f"({target}), which is not below it")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"module order: {len(found)} include(s) run back up; "
              "see the table in scripts/check_module_order.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
