#!/usr/bin/env python3
"""scripts/check-layering on a scratch tree with the project's cmake/layers.txt:
the clean tree passes, and each planted violation fails with its place named.

Usage: CheckLayeringTest.py <check-layering> <cmake/layers.txt>
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = LAYERS = None

# A small tree that keeps every rule: one file per place the rules treat apart.
CLEAN_TREE = {
    "platform/Clock.h": "#pragma once\n",
    "platform/Udev.cpp": "#include <libudev.h>\n#include \"platform/Clock.h\"\n",
    "notify/Subject.h": "#pragma once\n#include \"platform/Clock.h\"\n",
    "settings/Store.h": "#pragma once\n#include \"notify/Subject.h\"\n",
    "circbuf/CircBufFactory.h": "#pragma once\n",
    "circbuf/CircBuf.cpp": "#include <gst/gst.h>\n#include \"circbuf/CircBufFactory.h\"\n",
    "audio/Engine.h": "#pragma once\nclass QObject;\n",
    "audio/Engine.cpp": "#include \"audio/Engine.h\"\n#include \"circbuf/CircBufFactory.h\"\n"
                        "#include <gst/gst.h>\n#include <glib.h>\n#include <QString>\n",
    "app/Controller.h": "#pragma once\n#include <audio/Engine.h>\n#include \"settings/Store.h\"\n",
    "schedule/Plan.cpp": "#include \"app/Controller.h\"\n",
    "ui/skin/Art.h": "#pragma once\n#include <QWidget>\n",
    "ui/panels/Panel.h": "#pragma once\n#include \"ui/skin/Art.h\"\n",
    "ui/main/Window.h": "#pragma once\n#include \"ui/panels/Panel.h\"\n#include \"schedule/Plan.h\"\n",
    "ui/main/Window.cpp": "#include \"Window.h\"\n#include <QtWidgets/QPushButton>\n",
    "ui/desktop/Mpris.cpp": "#include \"ui/main/Window.h\"\n#include <QtWidgets>\n",
    "tools/korvoctl/main.cpp": "#include <QApplication>\n#include \"ui/main/Window.h\"\n",
    "tests/ui/WindowTest.cpp": "#include \"ui/desktop/Mpris.h\"\n#include <QPushButton>\n#include <gst/gst.h>\n",
    "docs/architecture.md": "# Map\n",
    ".ci/run": "#!/bin/sh\n",
}

# (what is planted, file, text, words the report must hold). Each row is planted
# alone into a copy of the clean tree.
VIOLATIONS = [
    ("an include up the layers", "settings/Keys.cpp", "#include \"app/Controller.h\"\n",
     "settings/Keys.cpp:1: settings/ may not include app/Controller.h"),
    ("the same with <...>", "schedule/Timer.cpp", "\n#include <ui/main/Window.h>\n",
     "schedule/Timer.cpp:2: schedule/ may not include ui/main/Window.h"),
    ("a plug-in header the engine may not use", "audio/Store.cpp", "#include \"circbuf/CircBuf.h\"\n",
     "audio/Store.cpp:1: audio/ may not include circbuf/CircBuf.h"),
    ("a .. path", "device/Radio.cpp", "#include \"../audio/Engine.h\"\n",
     "device/Radio.cpp:1: ../audio/Engine.h climbs out"),
    ("a .. path inside ui/", "ui/panels/Drawer.cpp", "#include \"../main/Window.h\"\n",
     "ui/panels/Drawer.cpp:1: ../main/Window.h climbs out"),
    ("an .inl file", "settings/Store.inl", "#include \"ui/skin/Art.h\"\n",
     "settings/Store.inl:1: settings/ may not include ui/skin/Art.h"),
    ("the QtWidgets module header", "app/View.cpp", "#include <QtWidgets>\n",
     "app/View.cpp:1: Qt Widgets header QtWidgets"),
    ("a widget class from the installed headers", "schedule/View.cpp", "#include <QGraphicsView>\n",
     "schedule/View.cpp:1: Qt Widgets header QGraphicsView"),
    ("a widget header by its file name", "audio/View.cpp", "#include <QtWidgets/qcompleter.h>\n",
     "audio/View.cpp:1: Qt Widgets header QtWidgets/qcompleter.h"),
    ("a widget class declared ahead", "app/View.h", "#pragma once\nclass QTreeWidgetItem;\n",
     "app/View.h:2: Qt Widgets class QTreeWidgetItem"),
    ("a widget header in a tool beside its main", "tools/korvoctl/Output.cpp", "#include <QMessageBox>\n",
     "tools/korvoctl/Output.cpp:1: Qt Widgets header QMessageBox"),
    ("GStreamer outside its folders", "settings/Tone.cpp", "#include <gst/gst.h>\n",
     "settings/Tone.cpp:1: GStreamer/GLib header gst/gst.h"),
    ("GLib outside its folders", "schedule/Loop.cpp", "#include \"glib.h\"\n",
     "schedule/Loop.cpp:1: GStreamer/GLib header glib.h"),
    ("libudev outside platform/", "device/Watch.cpp", "#include <libudev.h>\n",
     "device/Watch.cpp:1: libudev header libudev.h outside platform/"),
    ("a new top-level folder", "remote/Alarm.cpp", "#include \"platform/Clock.h\"\n",
     "remote/: a folder without a line"),
    ("ui/main including ui/desktop", "ui/main/Tray.cpp", "#include \"ui/desktop/Mpris.h\"\n",
     "ui/main/Tray.cpp:1: ui/main/ may not include ui/desktop/Mpris.h"),
    ("ui/panels including ui/main", "ui/panels/Colors.cpp", "#include \"ui/main/Window.h\"\n",
     "ui/panels/Colors.cpp:1: ui/panels/ may not include ui/main/Window.h"),
    ("ui/skin including ui/panels", "ui/skin/Button.cpp", "#include \"ui/panels/Panel.h\"\n",
     "ui/skin/Button.cpp:1: ui/skin/ may not include ui/panels/Panel.h"),
    ("a new subfolder of ui/", "ui/extras/Help.cpp", "#include \"ui/skin/Art.h\"\n",
     "ui/extras: in no layer of ui/"),
    ("a source straight in ui/", "ui/Startup.cpp", "#include \"ui/skin/Art.h\"\n",
     "ui/Startup.cpp: in no layer of ui/"),
    ("a source in a folder without sources", "docs/Example.cpp", "int main() {}\n",
     "docs/Example.cpp: a C++ source in docs/"),
]


def make_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, str(root)], capture_output=True, text=True, timeout=60)


class CheckLayeringTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.scratch.name) / "tree"
        self.root.mkdir()
        make_tree(self.root, CLEAN_TREE)
        (self.root / "cmake").mkdir()
        shutil.copy(LAYERS, self.root / "cmake" / "layers.txt")

    def tearDown(self):
        self.scratch.cleanup()

    def test_the_clean_tree_passes(self):
        result = run_check(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_planted_violation_fails_with_its_place(self):
        for what, name, text, expected in VIOLATIONS:
            with self.subTest(what):
                planted = pathlib.Path(self.scratch.name) / what.replace(" ", "_").replace("/", "_")
                shutil.copytree(self.root, planted)
                make_tree(planted, {name: text})
                result = run_check(planted)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(expected, result.stderr)

    def test_a_layer_that_looks_up_fails(self):
        # platform/ listing notify/, which lists platform/, is a cycle.
        layers = self.root / "cmake" / "layers.txt"
        layers.write_text(layers.read_text().replace("\nplatform:\n", "\nplatform: notify\n"))
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("platform/ uses notify/, which uses platform that platform/ does not list", result.stderr)

    def test_a_folder_given_a_line_is_checked_by_it(self):
        # The way a new folder is added: a line, then its includes keep to it.
        layers = self.root / "cmake" / "layers.txt"
        layers.write_text(layers.read_text() + "remote: platform notify\n")
        make_tree(self.root, {"remote/Alarm.cpp": "#include \"platform/Clock.h\"\n"})
        self.assertEqual(run_check(self.root).returncode, 0)
        make_tree(self.root, {"remote/Alarm.cpp": "#include \"platform/Clock.h\"\n#include \"audio/Engine.h\"\n"})
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("remote/Alarm.cpp:2: remote/ may not include audio/Engine.h", result.stderr)


if __name__ == "__main__":
    SCRIPT, LAYERS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
