#!/usr/bin/env python3
"""The translation check finds the faults a translator can make: each case copies the files the
check reads, puts one fault into the copy and expects the check to fail naming it; the copy as
it is passes.

Usage: check_test.py [unittest options]
"""

from __future__ import annotations

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
CHECK = SOURCE / "tools" / "l10n" / "check_translations.py"


def copy_tree(root: Path) -> None:
    """What the check reads: the catalogues, the panels' tables, the PPD, the glossaries, and the
    sources po/update-pot reads."""
    for folder in ["po", "docs/glossary", "dialog/cli", "dialog/gui/src"]:
        shutil.copytree(SOURCE / folder, root / folder)
    (root / "ppd").mkdir()
    shutil.copy(SOURCE / "ppd" / "orvane-vezel4.ppd", root / "ppd")
    for table in SOURCE.glob("panels/*/**/Localizable.strings"):
        target = root / table.relative_to(SOURCE)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(table, target)


def edit(path: Path, pattern: str, replacement: str) -> None:
    data = path.read_bytes()
    changed, count = re.subn(pattern.encode(), replacement.encode(), data, count=1, flags=re.M)
    assert count == 1, f"{pattern!r} not in {path}"
    path.write_bytes(changed)


class Check(unittest.TestCase):
    def run_check(self, fault=None) -> subprocess.CompletedProcess:
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            copy_tree(root)
            if fault is not None:
                fault(root)
            return subprocess.run([sys.executable, str(CHECK), "--root", str(root)],
                                  capture_output=True, text=True)

    def test_the_tree_as_it_is_passes(self):
        done = self.run_check()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("translations: complete", done.stdout)

    def test_each_fault_is_found(self):
        security = "panels/security/{}.lproj/Localizable.strings"
        cases = {
            "a key missing": (lambda r: edit(r / security.format("fr"), r'^"PDETitle" = .*\n', ""),
                              "fr.lproj/Localizable.strings: no 'PDETitle'"),
            "a key the English table lacks": (
                lambda r: edit(r / security.format("de"), r'^"PDETitle"', '"PDETitel"'),
                "'PDETitel' is no key of the English table"),
            "an empty text": (lambda r: edit(r / security.format("es"), r'^"UserName" = "[^"]*"',
                                             '"UserName" = ""'),
                              "es.lproj/Localizable.strings: UserName: empty"),
            "English left": (lambda r: edit(r / security.format("it"), r'^"UserTypePublic" = "[^"]*"',
                                            '"UserTypePublic" = "Public user"'),
                             "UserTypePublic: still the English text 'Public user'"),
            "an argument lost": (lambda r: edit(r / security.format("ja"), r"%3\$@", "ID"),
                                 "EmptyStringAlert: placeholders"),
            "an argument for another": (lambda r: edit(r / security.format("zh-Hans"), r"%2\$@", "%1$@"),
                                        "zh-Hans.lproj/Localizable.strings: EmptyStringAlert: placeholders"),
            "a table missing": (lambda r: (r / "panels/setup/de.lproj/Localizable.strings").unlink(),
                                "panels/setup/de.lproj/Localizable.strings: missing"),
            "a catalogue message untranslated": (
                lambda r: edit(r / "po/fr.po", r'^msgstr "R\S*sum\S*"$', 'msgstr ""'),
                "po/fr.po: 'Summary': empty"),
            "a fuzzy message": (lambda r: edit(r / "po/de.po", r'^(msgid "Summary")$', '#, fuzzy\n\\1'),
                                "po/de.po: 'Summary' is fuzzy"),
            "a format changed": (lambda r: edit(r / "po/es.po", r"^(msgstr .*)%2\$s", "\\1"),
                                 "po/es.po: 'The job was sent to %1$s: %2$s.': placeholders"),
            "a new text the template lacks": (
                lambda r: edit(r / "dialog/gui/src/print_window.cpp", r'tr\("Summary"\)',
                               'tr("Overview")'),
                "po/vezel4-print.pot is not what po/update-pot makes"),
            "a PPD text missing": (lambda r: edit(r / "ppd/orvane-vezel4.ppd", r"^\*fr\.Staple 2PT/.*\n", ""),
                                   "ppd: *fr.Staple 2PT: missing"),
            "a preset's name missing": (
                lambda r: edit(r / "ppd/orvane-vezel4.ppd", r"^\*it\.APPrinterPreset Color_High/.*\n", ""),
                "ppd: *it.APPrinterPreset Color_High: missing"),
            "a PPD text too long for libcups": (
                lambda r: edit(r / "ppd/orvane-vezel4.ppd", r"^\*ja\.Staple 2PT/[^:]*:",
                               "*ja.Staple 2PT/" + "\u30b9" * 27 + ":"),
                "ppd: *ja.Staple 2PT: 81 bytes, more than the 80"),
            "a PPD group text too long": (
                lambda r: edit(r / "ppd/orvane-vezel4.ppd", r"^\*de\.Translation Security/[^:]*:",
                               "*de.Translation Security/" + "S" * 40 + ":"),
                "ppd: *de.Translation Security: 40 bytes, more than the 39"),
            "an 8-bit English PPD text": (
                lambda r: edit(r / "ppd/orvane-vezel4.ppd", r"\(64-105 gsm\)", "(64-105 g/m\u00b2)"),
                "is not 7-bit"),
            "a language the PPD does not list": (
                lambda r: edit(r / "ppd/orvane-vezel4.ppd", r' zh_CN"', '"'),
                "*cupsLanguages lists"),
            "a glossary missing": (lambda r: (r / "docs/glossary/it.md").unlink(),
                                   "docs/glossary/it.md: no glossary for it"),
        }
        for name, (fault, message) in cases.items():
            with self.subTest(name):
                done = self.run_check(fault)
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(message, done.stdout)


if __name__ == "__main__":
    unittest.main()
