#!/usr/bin/env bash
# No file is opened for reading outside the one guard in the source tree; opens planted in a
# scratch tree are named with their file and line, while reads of bytes in memory, resources,
# names in comments and the guard's own calls pass.
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check_guarded_reads.py"
# Debian's interpreter, isolated from the user's modules and PYTHON* settings (not the
# python3 that comes first on PATH).
python=(/usr/bin/python3 -I)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"${python[@]}" "$check" "$source_dir" || { echo "the source tree opens files outside the guard"; exit 1; }

mkdir -p "$work/src/m/tests"
cat > "$work/src/m/reader.cpp" <<'EOF2'
#include <fstream>
std::string a(const std::string &file) { std::ifstream in(file); return {}; }
QByteArray b(const QString &fileName) { QFile f(fileName); f.open(QIODevice::ReadOnly); return f.readAll(); }
QImage c(const QString &file) { QImageReader reader(file); return reader.read(); }
QImage d(const QString &fileName) { QImage img; img.load(fileName, "PNG"); return img; }
QImage e(const QString &path) { QImage picture(path); return picture; }
void f(const QString &file) { QSvgRenderer svg(file); }
int g(const char *name) { return ::open(name, O_RDONLY); }
FILE *h(const char *name) { return std::fopen(name, "rb"); }
// std::ifstream in(file) in a comment passes
QImage i(QByteArray *bytes) { QBuffer buffer(bytes); QImageReader reader(&buffer, "png"); return reader.read(); }
void j() { static QSvgRenderer world(QStringLiteral(":/world_map.svg")); }
void k(const Expected<QByteArray> &bytes) { QSvgRenderer svg(*bytes); QSvgRenderer again(QByteArray("<svg/>")); QFileInfo info(QString()); }
auto l(const std::string &file) { return ReadTextFileBytes(file, 1 << 20, "too large"); }
EOF2
# A test may read what it likes.
printf 'std::ifstream in("x");\n' > "$work/src/m/tests/reader_test.cpp"
expected="src/m/reader.cpp:2: a stream
src/m/reader.cpp:3: QFile
src/m/reader.cpp:4: an image reader on a name
src/m/reader.cpp:5: an image's load()
src/m/reader.cpp:6: an image made from a name
src/m/reader.cpp:7: an SVG reader on a name
src/m/reader.cpp:8: the system's open()
src/m/reader.cpp:9: the C library"
if out=$("${python[@]}" "$check" "$work"); then
  echo "planted opens passed the check"; exit 1
fi
got=$(sed -n 's/^\(src[^:]*:[0-9]*\): opens a file by \(.*\) outside the guard:.*/\1: \2/p' <<<"$out")
if [ "$got" != "$expected" ]; then
  echo "expected:"; echo "$expected"; echo "got:"; echo "$out"; exit 1
fi
