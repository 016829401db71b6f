#!/usr/bin/env python3
"""Renames window classes and their widgets and handlers by the tables in scripts/rename_map/.

    scripts/apply_renames.py [--root DIR] [--check] [--list] [--leftovers] [--no-format] [MAP ...]

MAP names tables in scripts/rename_map/ (file name with or without .tsv); none: all of them.
--check changes nothing: it prints what would change and every place it could not decide.
--list prints, per class, the designer-numbered names its code uses that no table renames.
--leftovers prints every designer-numbered name left in src/ outside string literals (the names
a newer tree added that no table knows yet); it fails while there is one.
A line that a longer name pushes over 100 columns is wrapped again by clang-format (that line
only) unless --no-format is given or clang-format is missing.

A table holds one or more sections. A section starts with

    class <TAB> OldClass <TAB> NewClass      (the same name twice: the class keeps its name)

and lists the class's members, one per line, `old <TAB> new`; a line that starts with `#` is a
comment. Further kinds of line help where the code alone does not say whose member a name is, or
hold a hand fix:

    in <TAB> path                 in that file, a name the script cannot place is this class's
    keep <TAB> path <TAB> old     that name stays in that file (it belongs to something else)
    text <TAB> path <TAB> old <TAB> new
                                  a hand fix of wording: the exact text `old` in that file
                                  becomes `new` before anything else is done (nothing when `new`
                                  is there already)

The class name is replaced everywhere in src/ and bench/ (also as the "kestrane::OldClass"
context of translated texts and in translations/*.ts). A member name is replaced only where the
code shows it is the member of that class:
  - `OldClass::name` or `NewClass::name`;
  - `x.name`, `x->name`, `f().name`, `a[i]->name`, `findChild<T *>(..)->name`, where the
    receiver was declared with the class as its type (the nearest declaration in scope in the
    same file, else a member or function of that name declared anywhere);
  - an unqualified name inside the class's body or inside the body of one of its member
    functions (out-of-line definitions `T::f(...) {...}` included), lambdas in them too;
  - otherwise the one class that uses the name among the classes the file knows (defined,
    named or included there), or the class of an `in` line for that file.
Comments take part like code, but a "quoted" name in a comment is a text and stays; string
literals never change (objectName texts, settings keys, stored names stay as they were). Names
the script cannot place are reported and left alone, and the script then fails.

The script can be run again on a newer tree: it sees the old and the new class names alike, so
uses of old names that newer code added are renamed the same way; names already renamed are
left as they are. scripts/rename_by_window.sh applies the tables one commit each, building and
testing after each. --survey lists every designer-like name by the class the code gives it, to
write new tables from.
"""
import argparse
import bisect
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict

DESIGNER = re.compile(
    r"^(?:T[a-z]+frm[0-9]*|(?:Edit|ComboBox|CheckBox|SpeedButton|Button|Label|RadioButton|"
    r"SpinEdit|Memo|StringGrid|BitBtn|GroupBox|RadioGroup|Panel|TrackBar|PopupMenu|Timer)"
    r"[0-9]+|N[0-9]+Click)$")
# A designer-numbered name with a suffix: handlers such as SpeedButton7Click or Edit1Change.
DESIGNER_STEM = re.compile(
    r"^(?:Edit|ComboBox|CheckBox|SpeedButton|Button|Label|RadioButton|SpinEdit|Memo|StringGrid|"
    r"BitBtn|GroupBox|RadioGroup|Panel|TrackBar|PopupMenu|Timer|AdvStringGrid|Chart|PageControl|"
    r"ToolBar|RichEdit|Image|Series|Shape|StatusBar|ChartTool|SpinButton|TabSheet|"
    r"abcPic[A-Za-z]*|btn)[0-9]+"
    r"(?:[A-Z][A-Za-z]*)?$")

SOURCE_DIRS = ["src", "bench"]
COLUMNS = 100
CLANG_FORMAT = shutil.which("clang-format")
SOURCE_EXT = (".h", ".cpp")

# ---------------------------------------------------------------------------------------------
# Lexer: just enough C++ to tell code from comments and literals.

TOKEN = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<com>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<num>\.?[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*)
  | (?P<id>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<op>->\*?|::|\.\.\.|<<=|>>=|[-+*/%&|^!=<>]=|&&|\|\||\+\+|--|<<
           |[\[\](){};,.<>?:~!+\-*/%^&|=\#@\\])
  | (?P<other>.)
    """,
    re.S | re.X,
)


class Tok:
    __slots__ = ("kind", "text", "start", "end")

    def __init__(self, kind, text, start, end):
        self.kind, self.text, self.start, self.end = kind, text, start, end

    def __repr__(self):
        return f"{self.kind}:{self.text!r}@{self.start}"


def lex(text):
    tokens = []
    pos = 0
    line_start = True
    while pos < len(text):
        m = TOKEN.match(text, pos)
        kind = m.lastgroup
        if kind == "delim":
            kind = "raw"
        # An #include line is one token: its path is not code.
        if kind == "op" and m.group() == "#" and line_start:
            inc = re.compile(r"#\s*include\s*[<\"][^>\"\n]*[>\"]").match(text, pos)
            if inc:
                tokens.append(Tok("pp", inc.group(), pos, inc.end()))
                pos = inc.end()
                line_start = False
                continue
        if kind in ("raw", "str", "chr"):
            kind = "str"
        tok = Tok(kind, m.group(), pos, m.end())
        if kind != "ws":
            tokens.append(tok)
        if kind == "ws":
            if "\n" in tok.text:
                line_start = True
        elif kind != "com":
            line_start = False
        pos = m.end()
    return tokens


# ---------------------------------------------------------------------------------------------
# The tables.


class ClassMap:
    def __init__(self, old, new, table):
        self.old, self.new, self.table = old, new, table
        self.members = {}  # old name -> new name
        self.hints = set()  # files whose unplaced names are ours
        self.keep = defaultdict(set)  # file -> names that stay there
        self.texts = []  # (file, old text, new text): hand fixes of wording

    @property
    def names(self):
        return {self.old, self.new}


def read_tables(folder):
    classes = []
    tables = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".tsv"):
            continue
        table = name[:-4]
        tables[table] = []
        current = None
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                cells = [c.strip() for c in line.split("\t") if c.strip()]
                where = f"{folder}/{name}:{number}"
                if cells[0] == "class":
                    if len(cells) != 3:
                        sys.exit(f"{where}: want: class <TAB> Old <TAB> New")
                    current = ClassMap(cells[1], cells[2], table)
                    classes.append(current)
                    tables[table].append(current)
                elif current is None:
                    sys.exit(f"{where}: a section starts with a class line")
                elif cells[0] == "in":
                    current.hints.add(cells[1])
                elif cells[0] == "keep":
                    current.keep[cells[1]].add(cells[2])
                elif cells[0] == "text":
                    if len(cells) != 4:
                        sys.exit(f"{where}: want: text <TAB> path <TAB> old <TAB> new")
                    current.texts.append((cells[1], cells[2], cells[3]))
                elif len(cells) == 2:
                    if cells[0] in current.members and current.members[cells[0]] != cells[1]:
                        sys.exit(f"{where}: {cells[0]} given twice")
                    current.members[cells[0]] = cells[1]
                else:
                    sys.exit(f"{where}: want: old <TAB> new")
    check_tables(classes)
    return classes, tables


def check_tables(classes):
    seen = {}
    for c in classes:
        for n in c.names:
            if n in seen and seen[n] is not c:
                sys.exit(f"class name {n} in both {seen[n].table} and {c.table}")
            seen[n] = c
        news = defaultdict(list)
        for old, new in c.members.items():
            news[new].append(old)
        for new, olds in news.items():
            if len(olds) > 1:
                sys.exit(f"{c.table}: {c.old}: {', '.join(olds)} all become {new}")
            if new in c.members and c.members[new] != new:
                sys.exit(f"{c.table}: {c.old}: {olds[0]} becomes {new}, which is renamed too")


# ---------------------------------------------------------------------------------------------
# One file: its tokens, brace blocks, class regions and declarations.

CAST = {"static_cast", "dynamic_cast", "qobject_cast", "reinterpret_cast", "const_cast",
        "findChild", "make_unique", "make_shared", "qMakePointer"}
DECL_SKIP = {"*", "&", "&&", "const", ">", ">>", "volatile"}
DECL_END = {";", "=", "(", "{", ",", ")", "[", ":"}


class Source:
    def __init__(self, path, rel, text, class_names):
        self.path, self.rel, self.text = path, rel, text
        self.tokens = lex(text)
        self.code = [i for i, t in enumerate(self.tokens) if t.kind != "com"]
        self.pos_in_code = {ti: ci for ci, ti in enumerate(self.code)}
        self.class_names = class_names  # every name of a known class -> its key
        self._match_brackets()
        self._blocks()
        self.regions = []  # (start offset, end offset, class key)
        self.decls = defaultdict(list)  # variable/function name -> [(pos, scope start, end, key)]
        self.member_decls = []  # (name, key) declared in a class body or at file scope
        self._find_regions()
        self._direct_bodies()
        self._find_decls()
        self.region_starts = sorted(self.regions)

    # -- structure
    def tok(self, ci):
        return self.tokens[self.code[ci]] if 0 <= ci < len(self.code) else None

    def text_at(self, ci):
        t = self.tok(ci)
        return t.text if t else ""

    def _match_brackets(self):
        self.match = {}
        stack = []
        pairs = {")": "(", "]": "[", "}": "{"}
        for ci in range(len(self.code)):
            s = self.text_at(ci)
            if s in "([{" and s:
                stack.append(ci)
            elif s in pairs and s:
                # tolerate mismatches from macros: unwind to the matching opener
                while stack and self.text_at(stack[-1]) != pairs[s]:
                    stack.pop()
                if stack:
                    o = stack.pop()
                    self.match[o] = ci
                    self.match[ci] = o

    def _blocks(self):
        # brace blocks as (start offset, end offset), for scoping declarations
        self.blocks = []
        for o, c in self.match.items():
            if self.text_at(o) == "{" and c > o:
                self.blocks.append((self.tok(o).start, self.tok(c).end))
        self.blocks.sort()

    def innermost_block(self, offset):
        best = (0, len(self.text))
        for s, e in self.blocks:
            if s > offset:
                break
            if s <= offset < e and s >= best[0]:
                best = (s, e)
        return best

    def enclosing_class_body(self, offset):
        """The key of the class whose body (not a member function) directly holds offset."""
        i = bisect.bisect_right(self.token_starts, offset) - 1
        if i < 0:
            return None
        return self.direct_body[i]

    def _direct_bodies(self):
        # per code token: the class whose body is the innermost brace block around it
        opener = {}
        for s, e, key, kind in self.bodies:
            opener[s] = key
        stack = []
        self.direct_body = []
        self.token_starts = []
        for ci in range(len(self.code)):
            t = self.tok(ci)
            if t.text == "}" and stack:
                stack.pop()
            if t.text == "{":
                stack.append(opener.get(t.start))
            self.token_starts.append(t.start)
            self.direct_body.append(stack[-1] if stack else None)

    # -- regions of classes
    def _find_regions(self):
        self.bodies = []
        n = len(self.code)
        for ci in range(n):
            t = self.tok(ci)
            if t.kind != "id" or t.text not in self.class_names:
                continue
            key = self.class_names[t.text]
            prev = self.text_at(ci - 1)
            if prev in ("class", "struct"):
                # the body follows after bases; a forward declaration ends with ';'
                j = ci + 1
                while j < n and self.text_at(j) not in ("{", ";", "(", "=", ")"):
                    j += 1
                if j < n and self.text_at(j) == "{" and j in self.match:
                    s, e = self.tok(ci).start, self.tok(self.match[j]).end
                    self.regions.append((s, e, key))
                    self.bodies.append((self.tok(j).start, e, key, "body"))
                continue
            if self.text_at(ci + 1) != "::" or prev == "::" and self.text_at(ci - 2) not in (
                    "kestrane", ""):
                continue
            j = ci + 2
            if self.text_at(j) == "~":
                j += 1
            if self.tok(j) is None or self.tok(j).kind != "id":
                continue
            if self.text_at(j) == "operator":
                j += 1
                while j < n and self.text_at(j) != "(":
                    j += 1
                if self.text_at(j + 1) == ")" and self.text_at(j) == "(":
                    j += 2 if self.text_at(j + 2) == "(" else 0
            else:
                j += 1
            if self.text_at(j) != "(" or j not in self.match:
                continue
            # a definition only where the statement start is not inside an expression
            if prev in ("&", ".", "->", "(", ",", "=", "return", "<"):
                continue
            k = self.match[j] + 1
            body = self._body_after(k)
            if body is None:
                continue
            self.regions.append((self.tok(ci).start, self.tok(self.match[body]).end, key))

    def _body_after(self, k):
        """After a parameter list: the index of the body's '{', or None."""
        n = len(self.code)
        while k < n:
            s = self.text_at(k)
            if s == "{":
                return k if k in self.match else None
            if s in (";", "=", ")", ",", "}"):
                return None
            if s == ":":
                # member initialisers: name(args) or name{args}, separated by commas
                k += 1
                while k < n:
                    while k < n and (self.tok(k).kind == "id" or self.text_at(k) in ("::", "<",
                                                                                    ">")):
                        k += 1
                    if self.text_at(k) in ("(", "{") and k in self.match:
                        k = self.match[k] + 1
                    else:
                        return None
                    if self.text_at(k) == ",":
                        k += 1
                        continue
                    if self.text_at(k) == "{":
                        return k if k in self.match else None
                    return None
                return None
            if s == "->":
                # trailing return type
                k += 1
                while k < n and self.text_at(k) not in ("{", ";"):
                    k += 1
                continue
            if s in ("(", "[") and k in self.match:
                k = self.match[k] + 1
                continue
            k += 1
        return None

    def region_of(self, offset):
        """The key of the innermost class region holding offset."""
        best = None
        for s, e, key in self.regions:
            if s <= offset < e and (best is None or s >= best[0]):
                best = (s, key)
        return best[1] if best else None

    # -- declarations
    def _scope_for(self, ci):
        """The offsets over which a declaration at code index ci is seen."""
        t = self.tok(ci)
        # a parameter: the body after its parameter list
        depth = 0
        j = ci
        while j >= 0:
            s = self.text_at(j)
            if s in (")", "]") and j in self.match:
                j = self.match[j] - 1
                continue
            if s == "(":
                close = self.match.get(j)
                if close is not None:
                    body = self._body_after(close + 1)
                    if body is None:
                        # a lambda or a function whose body follows after qualifiers
                        k = close + 1
                        while k < len(self.code) and self.text_at(k) in ("mutable", "const",
                                                                        "noexcept",
                                                                        "override"):
                            k += 1
                        body = k if self.text_at(k) == "{" else None
                    if body is not None and body in self.match:
                        return (self.tok(body).start, self.tok(self.match[body]).end)
                    # a call's argument list: the enclosing block
                break
            if s in ("{", "}", ";"):
                break
            j -= 1
        return self.innermost_block(t.start)

    def _find_decls(self):
        n = len(self.code)
        for ci in range(n):
            t = self.tok(ci)
            if t.kind != "id":
                continue
            if t.text in self.class_names:
                key = self.class_names[t.text]
                if self.text_at(ci - 1) in ("class", "struct", "~") or self.text_at(ci + 1) == "::":
                    continue
                j = ci + 1
                while j < n and self.text_at(j) in DECL_SKIP:
                    j += 1
                # std::function<T *(...)> name
                if self.text_at(j) == "(" and j in self.match and self.text_at(
                        self.match[j] + 1) in (">", ">>"):
                    j = self.match[j] + 1
                    while j < n and self.text_at(j) in DECL_SKIP:
                        j += 1
                nt = self.tok(j)
                if nt is None or nt.kind != "id" or nt.text in ("const", "override", "final"):
                    continue
                if self.text_at(j + 1) not in DECL_END:
                    continue
                self._add_decl(nt.text, j, key)
            elif t.text == "auto":
                j = ci + 1
                while j < n and self.text_at(j) in ("*", "&", "&&", "const"):
                    j += 1
                nt = self.tok(j)
                if nt is None or nt.kind != "id" or self.text_at(j + 1) not in ("=", "{", "("):
                    continue
                key = self._initializer_type(j + 1)
                if key is not None:
                    self._add_decl(nt.text, j, key)

    def _initializer_type(self, k):
        n = len(self.code)
        end = k
        depth = 0
        while end < n:
            s = self.text_at(end)
            if s in ("(", "[", "{"):
                depth += 1
            elif s in (")", "]", "}"):
                depth -= 1
                if depth < 0:
                    break
            elif s in (";", ",") and depth == 0:
                break
            end += 1
        for j in range(k, end):
            t = self.tok(j)
            if t.kind == "id" and t.text in self.class_names and self.text_at(j + 1) != "::":
                return self.class_names[t.text]
        # `auto &x = a.b().c;`: the type of the last name
        j = end - 1
        if self.text_at(j) == ")" and j in self.match:
            j = self.match[j] - 1
        t = self.tok(j)
        if t is not None and t.kind == "id" and j > k:
            return ("name", t.text)
        return None

    def _add_decl(self, name, ci, key):
        t = self.tok(ci)
        body_key = self.enclosing_class_body(t.start)
        scope = self._scope_for(ci)
        self.decls[name].append((t.start, scope[0], scope[1], key))
        if body_key is not None or scope == (0, len(self.text)):
            self.member_decls.append((name, key))

    def local_type(self, name, offset):
        best = None
        for pos, s, e, key in self.decls.get(name, ()):
            if s <= offset < e and pos <= offset and (best is None or pos > best[0]):
                best = (pos, key)
        return best[1] if best else None


# ---------------------------------------------------------------------------------------------
# The whole tree.


class Renamer:
    def __init__(self, root, classes, selected):
        self.root = root
        self.classes = classes
        self.selected = selected  # the ClassMaps to apply
        self.by_name = {}
        for c in classes:
            for n in c.names:
                self.by_name[n] = c
        self.reports = []
        self.sources = []
        self.original = {}
        self.fixes_seen = set()
        self.format = False
        for d in SOURCE_DIRS:
            top = os.path.join(root, d)
            for folder, dirs, files in os.walk(top):
                dirs.sort()
                for f in sorted(files):
                    if f.endswith(SOURCE_EXT):
                        path = os.path.join(folder, f)
                        rel = os.path.relpath(path, root).replace(os.sep, "/")
                        with open(path, encoding="utf-8") as fh:
                            text = fh.read()
                        self.original[path] = text
                        text = self.hand_fixes(rel, text)
                        self.sources.append((path, rel, text))
        self._unmapped_classes()
        names = {n: c for n, c in self.by_name.items()}
        self.parsed = []
        for path, rel, text in self.sources:
            self.parsed.append(Source(path, rel, text, names))
        # members and functions declared anywhere: name -> keys
        self.global_decls = defaultdict(set)
        for s in self.parsed:
            for name, key in s.member_decls:
                self.global_decls[name].add(key)
        # which file defines which class
        self.home = defaultdict(set)
        for s in self.parsed:
            for st, e, key, kind in s.bodies:
                self.home[key].add(s.rel)

    def hand_fixes(self, rel, text):
        for c in self.selected:
            for path, old, new in c.texts:
                if path != rel:
                    continue
                if old in text:
                    text = text.replace(old, new)
                    self.fixes_seen.add((path, old))
                elif new in text:
                    self.fixes_seen.add((path, old))
        return text

    def stale_fixes(self):
        for c in self.selected:
            for path, old, new in c.texts:
                if (path, old) not in self.fixes_seen:
                    self.reports.append(f"{path}: hand fix of {c.table} not found: {old!r}")

    def _unmapped_classes(self):
        """Classes of the tree that no table names but whose bodies declare designer names: they
        take part in deciding whose a name is, and are never renamed."""
        decl = re.compile(r"\b(?:class|struct)\s+(\w+)\b[^;{]*\{")
        for path, rel, text in self.sources:
            for m in decl.finditer(text):
                name = m.group(1)
                if name in self.by_name:
                    continue
                c = ClassMap(name, name, None)
                c.unmapped = True
                self.by_name[name] = c
                self.classes.append(c)

    def body_names(self):
        """class key -> every name declared directly in its body (any file)."""
        if getattr(self, "_body_names", None) is None:
            out = defaultdict(set)
            for s in self.parsed:
                for ci, key in enumerate(s.direct_body):
                    if key is not None:
                        t = s.tok(ci)
                        if t.kind == "id":
                            out[key].add(t.text)
            self._body_names = out
        return self._body_names

    def declared_members(self):
        """class key -> designer-like names declared directly in its body."""
        return {k: {n for n in v if DESIGNER.match(n) or DESIGNER_STEM.match(n)}
                for k, v in self.body_names().items()}

    # -- deciding whose a name is
    def candidates(self, name):
        return [c for c in self.classes if name in c.members
                or (getattr(c, "unmapped", False) and name in self.unmapped_members.get(c, ()))]

    def type_of_name(self, src, name, offset, depth=0):
        key = src.local_type(name, offset)
        if isinstance(key, tuple) and depth < 4:
            key = self.type_of_name(src, key[1], offset, depth + 1)
        if key is not None:
            return key
        keys = {k for n, k in src.member_decls if n == name and not isinstance(k, tuple)}
        if len(keys) == 1:
            return next(iter(keys))
        keys = self.global_decls.get(name, set())
        keys = {k for k in keys if not isinstance(k, tuple)}
        if len(keys) == 1:
            return next(iter(keys))
        return None

    def receiver_type(self, src, ci):
        """ci: the index of '.' or '->' before a member name."""
        j = ci - 1
        t = src.tok(j)
        if t is None:
            return None
        if t.text == "this":
            return src.region_of(t.start)
        if t.kind == "id":
            if t.text in self.by_name:  # a static call through the class name is '::'
                return None
            return self.type_of_name(src, t.text, t.start)
        if t.text == "]" and j in src.match:
            b = src.tok(src.match[j] - 1)
            if b is not None and b.kind == "id":
                return self.type_of_name(src, b.text, b.start)
            return None
        if t.text == ")" and j in src.match:
            o = src.match[j]
            b = src.tok(o - 1)
            if b is None:
                return None
            if b.text in (">", ">>"):
                # cast<T *>(x), findChild<T *>(...)
                k = o - 2
                while k >= 0 and src.text_at(k) != "<":
                    tk = src.tok(k)
                    if tk.kind == "id" and tk.text in self.by_name:
                        return self.by_name[tk.text]
                    k -= 1
                return None
            if b.kind == "id":
                if b.text in self.by_name:
                    return self.by_name[b.text]  # a temporary T(...)
                return self.type_of_name(src, b.text, b.start)
            # (*x).name, (x)->name
            inner = [src.tok(k) for k in range(o + 1, j)]
            ids = [tk for tk in inner if tk.kind == "id"]
            if len(ids) == 1:
                return self.type_of_name(src, ids[0].text, ids[0].start)
        return None

    def file_knows(self, src):
        """Keys of the classes the file defines, names or includes the header of."""
        known = set()
        idents = {t.text for t in src.tokens if t.kind == "id"}
        for n, c in self.by_name.items():
            if n in idents:
                known.add(c)
        includes = [t.text for t in src.tokens if t.kind == "pp"]
        for c, files in self.home.items():
            for f in files:
                for inc in includes:
                    m = re.search(r'"([^"]+)"', inc)
                    if m and f.endswith("/" + m.group(1).split("/")[-1]) and (
                            f.endswith(m.group(1)) or "/" not in m.group(1)):
                        known.add(c)
        return known

    def fallback(self, src, name, known):
        hinted = [c for c in self.classes if src.rel in c.hints and name in c.members]
        if len(hinted) == 1:
            return hinted[0], None
        cands = [c for c in self.candidates(name) if c in known]
        if len(cands) == 1:
            return cands[0], None
        if not cands:
            return None, "no class known here has it"
        return None, "could be " + " or ".join(sorted(c.old for c in cands))

    def owner(self, src, ti, known):
        """The class a member-name token belongs to, or (None, why)."""
        ci = src.pos_in_code[ti]
        t = src.tokens[ti]
        prev = src.text_at(ci - 1)
        if prev == "::":
            q = src.tok(ci - 2)
            if q is not None and q.text in self.by_name:
                return self.by_name[q.text], None
            return None, "qualified by " + (q.text if q else "?")
        if prev in (".", "->"):
            key = self.receiver_type(src, ci - 1)
            if key is not None:
                return key, None
            c, why = self.fallback(src, t.text, known)
            return c, (None if c else "receiver of unknown type; " + why)
        key = src.region_of(t.start)
        if key is not None and (t.text in key.members
                                or t.text in self.unmapped_members.get(key, ())):
            return key, None
        if key is not None and not getattr(key, "unmapped", False):
            # inside a mapped class: a name it does not map (a local of another kind?)
            c, why = self.fallback(src, t.text, known)
            if c is not None and c is not key:
                return None, f"inside {key.old} but {key.old} has no such name"
            return c, why
        return self.fallback(src, t.text, known)

    # -- edits
    def run(self, write):
        self.unmapped_members = {}
        dm = self.declared_members()
        for c in self.classes:
            if getattr(c, "unmapped", False):
                self.unmapped_members[c] = dm.get(c, set())
        member_names = set()
        for c in self.classes:
            member_names.update(c.members)
        self.check_collisions(dm)
        changed = {}
        for src in self.parsed:
            edits = []
            known = None
            for ti, t in enumerate(src.tokens):
                if t.kind == "id":
                    if t.text in self.by_name:
                        c = self.by_name[t.text]
                        if c in self.selected and t.text == c.old and c.old != c.new:
                            edits.append((t.start, t.end, c.new))
                        continue
                    if t.text not in member_names:
                        continue
                    if known is None:
                        known = self.file_knows(src)
                    c, why = self.owner(src, ti, known)
                    self.apply_member(src, t, c, why, edits, known)
                elif t.kind == "com":
                    if known is None:
                        known = self.file_knows(src)
                    self.comment_edits(src, t, known, member_names, edits)
                elif t.kind == "str":
                    for c in self.selected:
                        if c.old != c.new and ("kestrane::" + c.old) in t.text:
                            new = re.sub(r"\bkestrane::" + c.old + r"\b", "kestrane::" + c.new,
                                         t.text)
                            if new != t.text:
                                edits.append((t.start, t.end, new))
            text = src.text
            for s, e, new in sorted(edits, reverse=True):
                text = text[:s] + new + text[e:]
            if text != self.original[src.path]:
                changed[src.path] = text
        self.rename_contexts(changed)
        self.stale_fixes()
        if write:
            for path, text in changed.items():
                with open(path, "w", encoding="utf-8") as fh:
                    fh.write(text)
                if self.format and path.endswith(SOURCE_EXT):
                    self.rewrap(path, self.original[path], text)
        return changed

    def rewrap(self, path, before, after):
        """Lines a longer name pushed over the column limit are wrapped again by clang-format,
        those lines only."""
        old, new = before.split("\n"), after.split("\n")
        if len(old) != len(new):
            return
        # a trailing comment keeps its column where the code before it still leaves room
        for i, (a, b) in enumerate(zip(old, new)):
            if a != b:
                new[i] = keep_comment_column(a, b)
        text = "\n".join(new)
        if text != after:
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        lines = [i + 1 for i, (a, b) in enumerate(zip(old, new))
                 if a != b and len(b) > COLUMNS and len(a) <= COLUMNS]
        if not lines:
            return
        args = [CLANG_FORMAT, "-i", "--style=file"] + [f"--lines={n}:{n}" for n in lines]
        subprocess.run(args + [path], check=True, cwd=self.root)

    def concerns_selection(self, name, known, in_code=True):
        """Whether a name left unplaced may belong to a class being renamed now: one of the
        classes the file knows that use the name, or in code of all that do when it knows none
        (a comment that names no known class's control is for --leftovers to show)."""
        possible = [c for c in self.candidates(name) if c in known]
        if not possible and in_code:
            possible = self.candidates(name)
        return any(c in self.selected for c in possible)

    def apply_member(self, src, t, c, why, edits, known):
        if c is None:
            if self.concerns_selection(t.text, known):
                self.report(src, t.start, t.text, why)
            return
        if c not in self.selected or t.text not in c.members:
            return
        if t.text in c.keep.get(src.rel, ()):
            return
        new = c.members[t.text]
        if new != t.text:
            edits.append((t.start, t.end, new))

    def comment_edits(self, src, t, known, member_names, edits):
        """Names in a comment: `T::x`, `T.x`, `T->x` by T, a bare name like code."""
        text = t.text
        pieces = []
        # "quoted" names in a comment are texts (object names, captions): they stay
        quoted = [q.span() for q in re.finditer(r'"[^"\n]*"', text)]
        for m in re.finditer(r"\b([A-Za-z_]\w*)\b", text):
            name = m.group(1)
            if any(a <= m.start() < b for a, b in quoted):
                continue
            if name in self.by_name:
                c = self.by_name[name]
                if c in self.selected and name == c.old and c.old != c.new:
                    pieces.append((m.start(), m.end(), c.new))
                continue
            if name not in member_names:
                continue
            before = text[:m.start()]
            q = re.search(r"\b([A-Za-z_]\w*)\s*(?:::|\.|->)\s*$", before)
            c = None
            why = None
            if q and q.group(1) in self.by_name:
                c = self.by_name[q.group(1)]
            else:
                key = src.region_of(t.start)
                if key is not None and name in key.members:
                    c = key
                else:
                    c, why = self.fallback(src, name, known)
            if c is None:
                # comments often name the main window's controls; only the names that must
                # go are worth a word
                if DESIGNER.match(name) and self.concerns_selection(name, known, in_code=False):
                    self.report(src, t.start + m.start(), name, "in a comment: " + (why or ""))
                continue
            if c in self.selected and name in c.members and name not in c.keep.get(src.rel,
                                                                                    ()):
                pieces.append((m.start(), m.end(), c.members[name]))
        if pieces:
            new = text
            for s, e, r in sorted(pieces, reverse=True):
                new = new[:s] + r + new[e:]
            if new != text:
                edits.append((t.start, t.end, new))

    def check_collisions(self, declared):
        """A new name that the class already declares for something else is refused."""
        names = self.body_names()
        for c in self.selected:
            have = names.get(c, set())
            for old, new in c.members.items():
                if old in have and new in have and old != new:
                    sys.exit(f"{c.table}: {c.old}: {new} exists already beside {old}")

    def rename_contexts(self, changed):
        folder = os.path.join(self.root, "translations")
        if not os.path.isdir(folder):
            return
        for f in sorted(os.listdir(folder)):
            if not f.endswith(".ts"):
                continue
            path = os.path.join(folder, f)
            with open(path, encoding="utf-8") as fh:
                text = fh.read()
            new = text
            for c in self.selected:
                if c.old != c.new:
                    new = new.replace(f"<name>kestrane::{c.old}</name>",
                                      f"<name>kestrane::{c.new}</name>")
            conflicts = []
            new = merge_contexts(new, conflicts)
            self.reports += [f"translations/{f}: {c}" for c in conflicts]
            if new != text:
                changed[path] = new

    def report(self, src, offset, name, why):
        line = src.text.count("\n", 0, offset) + 1
        self.reports.append(f"{src.rel}:{line}: {name}: {why}")


def trailing_comment(line):
    """(end of the code, start of the comment) of a line's trailing // comment, or None."""
    tokens = lex(line)
    if len(tokens) < 2 or tokens[-1].kind != "com" or not tokens[-1].text.startswith("//"):
        return None
    return tokens[-2].end, tokens[-1].start


def keep_comment_column(before, after):
    was, now = trailing_comment(before), trailing_comment(after)
    if not was or not now:
        return after
    column = was[1]
    code_end = now[0]
    spaces = column - code_end if column - code_end >= 1 else 1
    if was[1] - was[0] == 1:
        spaces = 1  # one space stays one space
    return after[:code_end] + " " * spaces + after[now[1]:]


def key_of(message):
    """A message's identity within its context: its source text and its comment."""
    source = re.search(r"<source>(.*?)</source>", message, re.S)
    comment = re.search(r"<comment>(.*?)</comment>", message, re.S)
    return (source.group(1) if source else "", comment.group(1) if comment else "")


def translation_of(message):
    t = re.search(r"<translation[^>]*>(.*?)</translation>", message, re.S)
    return t.group(1) if t else ""


def merge_contexts(ts, conflicts=None):
    """A context renamed onto one that exists: its messages join the first block of the name."""
    block = re.compile(r"([ \t]*<context>\s*<name>(.*?)</name>\n)(.*?)([ \t]*</context>\n)", re.S)
    first = {}
    parts = []
    pos = 0
    for m in block.finditer(ts):
        parts.append(ts[pos:m.start()])
        pos = m.end()
        name = m.group(2)
        if name in first:
            index = first[name]
            head, body, tail = parts[index]
            message = re.compile(r"[ \t]*<message>.*?</message>\n", re.S)
            have = {key_of(x.group()) for x in message.finditer(body)}
            translations = {key_of(x.group()): translation_of(x.group())
                            for x in message.finditer(body)}
            for x in message.finditer(m.group(3)):
                key = key_of(x.group())
                if key not in have:
                    body += x.group()
                elif translations[key] != translation_of(x.group()) and conflicts is not None:
                    conflicts.append(f"{name}: {key[0]!r} has two translations")
            parts[index] = (head, body, tail)
            parts.append("")
            continue
        first[name] = len(parts)
        parts.append((m.group(1), m.group(3), m.group(4)))
    parts.append(ts[pos:])
    return "".join(p if isinstance(p, str) else "".join(p) for p in parts)


def list_unmapped(renamer):
    """Per class: designer-like names used in its code that its table does not rename."""
    renamer.run(write=False)
    dm = renamer.declared_members()
    out = []
    for c in renamer.classes:
        if getattr(c, "unmapped", False):
            names = dm.get(c, set())
        else:
            names = dm.get(c, set()) - set(c.members) - set(c.members.values())
        names = {n for n in names if (DESIGNER.match(n) or DESIGNER_STEM.match(n))
                 and n not in renamer.by_name}
        if names:
            out.append(f"{c.old} ({c.table or 'no table'}): {' '.join(sorted(names))}")
    return out


def survey(renamer):
    """Every designer-like name outside literals, by the class it belongs to as far as the code
    shows it (to write tables from)."""
    renamer.unmapped_members = {}
    per_class = defaultdict(lambda: defaultdict(int))
    loose = []
    for src in renamer.parsed:
        for ti, t in enumerate(src.tokens):
            if t.kind != "id" or not (DESIGNER.match(t.text) or DESIGNER_STEM.match(t.text)):
                continue
            if t.text in renamer.by_name:
                continue
            ci = src.pos_in_code[ti]
            prev = src.text_at(ci - 1)
            key = None
            if prev == "::":
                q = src.tok(ci - 2)
                key = renamer.by_name.get(q.text) if q else None
            elif prev in (".", "->"):
                key = renamer.receiver_type(src, ci - 1)
            else:
                key = src.region_of(t.start)
            if key is None:
                line = src.text.count("\n", 0, t.start) + 1
                loose.append(f"{src.rel}:{line}: {t.text}")
            else:
                per_class[key.old][t.text] += 1
    for c in sorted(per_class):
        names = per_class[c]
        print(f"{c}: " + " ".join(f"{n}({names[n]})" for n in sorted(names)))
    for l in loose:
        print("loose " + l)


def leftovers(renamer):
    """Designer-numbered names left in src/ outside string literals (code and comments alike),
    with the class whose code holds them where there is one."""
    found = []
    for src in renamer.parsed:
        if not src.rel.startswith("src/"):
            continue
        for t in src.tokens:
            if t.kind == "id":
                names = [(t.start, t.text)] if DESIGNER.match(t.text) else []
            elif t.kind == "com":
                text = re.sub(r'"[^"\n]*"', lambda m: " " * len(m.group()), t.text)
                names = [(t.start + m.start(), m.group()) for m in
                         re.finditer(r"\b[A-Za-z_]\w*\b", text) if DESIGNER.match(m.group())]
            else:
                continue
            for offset, name in names:
                line = src.text.count("\n", 0, offset) + 1
                owner = src.region_of(offset)
                where = f" (in {owner.old})" if owner is not None else ""
                found.append(f"{src.rel}:{line}: {name}{where}")
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                   ".."))
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--survey", action="store_true")
    ap.add_argument("--no-format", action="store_true")
    ap.add_argument("--leftovers", action="store_true")
    ap.add_argument("maps", nargs="*")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    folder = os.path.join(root, "scripts", "rename_map")
    classes, tables = read_tables(folder)
    wanted = [m[:-4] if m.endswith(".tsv") else os.path.basename(m) for m in args.maps]
    for w in wanted:
        if w not in tables:
            sys.exit(f"no table {w}.tsv in {folder}")
    selected = [c for t in (wanted or tables) for c in tables[t]]
    renamer = Renamer(root, classes, set(selected))
    renamer.format = not args.no_format and CLANG_FORMAT is not None
    if args.leftovers:
        found = leftovers(renamer)
        for line in found:
            print(line)
        return 1 if found else 0
    if args.survey:
        survey(renamer)
        return 0
    if args.list:
        for line in list_unmapped(renamer):
            print(line)
        return 0
    changed = renamer.run(write=not args.check)
    for path in sorted(changed):
        print(("would change " if args.check else "changed ") + os.path.relpath(path, root))
    for r in renamer.reports:
        print("not placed: " + r, file=sys.stderr)
    return 1 if renamer.reports else 0


if __name__ == "__main__":
    sys.exit(main())
