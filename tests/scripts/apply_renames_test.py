#!/usr/bin/env python3
"""scripts/apply_renames.py on a scratch tree: two windows whose widgets share numbered names in
one file, literals that must stay, a use it cannot place, and a second run over newer code that
still uses the old names.

    tests/scripts/apply_renames_test.py <source dir>
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "apply_renames.py")

TABLES = {
    "depth_dialog.tsv": """\
        class\tTdepfrm\tDepthDialog
        Edit1\tdepthEdit
        Button1Click\tonApplyClicked
        text\tsrc/m/dialogs.h\t// Edit1 by its design name\t// the depth
        """,
    "name_dialog.tsv": """\
        class\tTnamfrm\tNameDialog
        Edit1\tnameEdit
        """,
}

HEADER = """\
    #pragma once
    class QLineEdit;
    namespace kestrane {
    class Tdepfrm : public QDialog
    {
        Q_OBJECT
    public:
        explicit Tdepfrm(QWidget *parent);
        QLineEdit *Edit1 = nullptr; // Edit1 by its design name
        void Button1Click();
    };
    class Tnamfrm : public QDialog
    {
    public:
        Tnamfrm();
        QLineEdit *Edit1 = nullptr; // the name, object name "Edit1"
    };
    struct Parts {
        Tnamfrm *names = nullptr;
    };
    } // namespace kestrane
    """

SOURCE_FILE = """\
    #include "m/dialogs.h"
    namespace kestrane {
    Tdepfrm::Tdepfrm(QWidget *parent) : QDialog(parent)
    {
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        connect(Edit1, &QLineEdit::returnPressed, this, &Tdepfrm::Button1Click);
        setWindowTitle(QCoreApplication::translate("kestrane::Tdepfrm", "Depth"));
    }
    void Tdepfrm::Button1Click() { Edit1->clear(); }
    Tnamfrm::Tnamfrm() : Edit1(new QLineEdit) { Edit1->setText("Edit1"); }
    void both(Tdepfrm &depth, const Parts &parts, QWidget *w)
    {
        depth.Edit1->setText(parts.names->Edit1->text());
        w->findChild<Tnamfrm *>()->Edit1->clear();
        auto *made = new Tdepfrm(w);
        made->Edit1->clear();
    }
    } // namespace kestrane
    """

TS = """\
    <?xml version="1.0" encoding="utf-8"?>
    <!DOCTYPE TS>
    <TS version="2.1" language="ru_RU" sourcelanguage="en">
    <context>
        <name>kestrane::DepthDialog</name>
        <message>
            <source>Apply</source>
            <translation>Применить</translation>
        </message>
    </context>
    <context>
        <name>kestrane::Tdepfrm</name>
        <message>
            <source>Depth</source>
            <translation>Глубина</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Применить</translation>
        </message>
    </context>
    </TS>
    """


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(textwrap.dedent(text))


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


class ApplyRenames(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        for name, text in TABLES.items():
            write(self.root, "scripts/rename_map/" + name, text)
        write(self.root, "src/m/dialogs.h", HEADER)
        write(self.root, "src/m/dialogs.cpp", SOURCE_FILE)
        write(self.root, "translations/x_ru.ts", TS)

    def tearDown(self):
        self.dir.cleanup()

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, "--root", self.root, "--no-format", *args],
                              capture_output=True, text=True)

    def test_each_name_goes_to_its_own_class(self):
        run = self.run_script()
        self.assertEqual(run.returncode, 0, run.stderr)
        cpp = read(self.root, "src/m/dialogs.cpp")
        self.assertIn("DepthDialog::DepthDialog(QWidget *parent)", cpp)
        self.assertIn("    depthEdit = new QLineEdit(this);", cpp)
        self.assertIn("&DepthDialog::onApplyClicked);", cpp)
        self.assertIn("void DepthDialog::onApplyClicked() { depthEdit->clear(); }", cpp)
        self.assertIn("NameDialog::NameDialog() : nameEdit(new QLineEdit)", cpp)
        self.assertIn("depth.depthEdit->setText(parts.names->nameEdit->text());", cpp)
        self.assertIn("w->findChild<NameDialog *>()->nameEdit->clear();", cpp)
        self.assertIn("made->depthEdit->clear();", cpp)
        header = read(self.root, "src/m/dialogs.h")
        self.assertIn("QLineEdit *depthEdit = nullptr; // the depth", header)
        self.assertIn("QLineEdit *nameEdit = nullptr;", header)
        self.assertIn("NameDialog *names = nullptr;", header)

    def test_literals_stay_but_translation_contexts_follow_the_class(self):
        self.assertEqual(self.run_script().returncode, 0)
        cpp = read(self.root, "src/m/dialogs.cpp")
        self.assertIn('setObjectName(QStringLiteral("Edit1"))', cpp)
        self.assertIn('nameEdit->setText("Edit1")', cpp)
        self.assertIn('translate("kestrane::DepthDialog", "Depth")', cpp)
        self.assertIn('// the name, object name "Edit1"', read(self.root, "src/m/dialogs.h"))
        ts = read(self.root, "translations/x_ru.ts")
        self.assertNotIn("Tdepfrm", ts)
        # the renamed context joins the one of that name, each text once
        self.assertEqual(ts.count("<name>kestrane::DepthDialog</name>"), 1)
        self.assertEqual(ts.count("<source>Apply</source>"), 1)
        self.assertIn("<source>Depth</source>", ts)

    def test_a_use_it_cannot_place_is_reported_and_left(self):
        write(self.root, "src/m/other.cpp", """\
            #include "m/dialogs.h"
            void f(QWidget *w) { holder(w)->Edit1->clear(); }
            """)
        run = self.run_script()
        self.assertEqual(run.returncode, 1)
        self.assertIn("src/m/other.cpp:2: Edit1", run.stderr)
        self.assertIn("could be Tdepfrm or Tnamfrm", run.stderr)
        self.assertIn("holder(w)->Edit1->clear();", read(self.root, "src/m/other.cpp"))

    def test_a_second_run_renames_what_newer_code_added(self):
        self.assertEqual(self.run_script().returncode, 0)
        first = {f: read(self.root, f) for f in ("src/m/dialogs.h", "src/m/dialogs.cpp",
                                                  "translations/x_ru.ts")}
        write(self.root, "src/m/newer.cpp", """\
            #include "m/dialogs.h"
            void g(Tdepfrm &d, NameDialog *n)
            {
                d.Edit1->clear();
                n->Edit1->clear();
                d.Button1Click();
            }
            """)
        run = self.run_script()
        self.assertEqual(run.returncode, 0, run.stderr)
        newer = read(self.root, "src/m/newer.cpp")
        self.assertIn("void g(DepthDialog &d, NameDialog *n)", newer)
        self.assertIn("d.depthEdit->clear();", newer)
        self.assertIn("n->nameEdit->clear();", newer)
        self.assertIn("d.onApplyClicked();", newer)
        for f, text in first.items():
            self.assertEqual(read(self.root, f), text, f)
        self.assertNotIn("changed", self.run_script().stdout)

    def test_one_table_leaves_the_other_class_alone(self):
        self.assertEqual(self.run_script("name_dialog").returncode, 0)
        cpp = read(self.root, "src/m/dialogs.cpp")
        self.assertIn("depth.Edit1->setText(parts.names->nameEdit->text());", cpp)
        self.assertIn("Tdepfrm::Tdepfrm(QWidget *parent)", cpp)
        self.assertIn("kestrane::Tdepfrm", read(self.root, "translations/x_ru.ts"))

    def test_leftovers_names_what_no_table_knows(self):
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(self.run_script("--leftovers").returncode, 0)
        write(self.root, "src/m/newer.h", """\
            class QCheckBox;
            // "CheckBox2" stays a text
            struct Later {
                QCheckBox *CheckBox3 = nullptr; // CheckBox3 as well
            };
            """)
        run = self.run_script("--leftovers")
        self.assertEqual(run.returncode, 1)
        found = "src/m/newer.h:4: CheckBox3 (in Later)"
        self.assertEqual(run.stdout.split("\n"), [found, found, ""])

    def test_check_changes_nothing(self):
        before = read(self.root, "src/m/dialogs.cpp")
        run = self.run_script("--check")
        self.assertEqual(run.returncode, 0)
        self.assertIn("would change src/m/dialogs.cpp", run.stdout)
        self.assertEqual(read(self.root, "src/m/dialogs.cpp"), before)


if __name__ == "__main__":
    unittest.main()
