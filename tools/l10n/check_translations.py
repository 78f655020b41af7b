#!/usr/bin/env python3
"""The translations are complete and consistent with the English texts.

For every language of po/LINGUAS:
  - each panel's strings table <panel>/<tag>.lproj/Localizable.strings has exactly the keys of the
    panel's English table Localizable.strings;
  - po/<name>.po translates every message of po/vezel4-print.pot (which must be what
    po/update-pot makes of the sources now), passes msgfmt --check, and has nothing fuzzy or
    obsolete;
  - the product PPD lists the language in *cupsLanguages and translates every group, option,
    choice, custom choice and custom parameter text and every preset's name (*APPrinterPreset,
    which libcups's ppdLocalize translates too), in UTF-8, whole in the field libcups gives it
    (80 bytes, a group's 39), without ":" (which would end it) and with 7-bit English texts;
  - a glossary docs/glossary/<name>.md exists;
and every translated text is not empty, is not its English text unless the glossary's section
"Kept as in English" lists that text, and has the English text's placeholders (%@, %s, %d, with
or without a position: %1$@) in the same number and for the same arguments in the same order
(positional ones may move, as positions allow).

Usage: check_translations.py [--root DIR]   (DIR: the source tree, by default this one's)
Exit status 0 when all holds, 1 with one line per fault otherwise.
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PLACEHOLDER = re.compile(r"%(?:(\d+)\$)?[-+ 0#]*\d*(?:\.\d+)?(?:ll|l|h)?([@sdiuxXfgc%])")
GROUP_BYTES = 39  # the text field of a libcups group
TEXT_BYTES = 80   # of an option, a choice, a custom parameter


def tag_of(name: str) -> str:
    """The folder tag of a gettext language name."""
    return {"zh_CN": "zh-Hans", "zh_TW": "zh-Hant"}.get(name, name)


def placeholders(text: str) -> list[tuple[int, str]]:
    """The arguments a format takes: (argument number, conversion), sorted by argument."""
    found, following = [], 0
    for match in PLACEHOLDER.finditer(text):
        position, conversion = match.groups()
        if conversion == "%":
            continue
        if position is not None:
            number = int(position)
        else:
            following += 1
            number = following
        found.append((number, "s" if conversion == "@" else conversion))
    return sorted(found)


# --- The .strings format (host/strings_table.h) ------------------------------------------------

def parse_strings(text: str, path: Path) -> dict[str, str]:
    entries: dict[str, str] = {}
    i, n = 0, len(text)

    def skip() -> None:
        nonlocal i
        while i < n:
            if text[i].isspace():
                i += 1
            elif text.startswith("/*", i):
                end = text.find("*/", i + 2)
                if end < 0:
                    raise ValueError(f"{path}: unterminated comment")
                i = end + 2
            elif text.startswith("//", i):
                end = text.find("\n", i)
                i = n if end < 0 else end + 1
            else:
                return

    def token() -> str:
        nonlocal i
        if text[i] != '"':
            match = re.compile(r"[A-Za-z0-9_$+/:.-]+").match(text, i)
            if not match:
                raise ValueError(f"{path}: unexpected {text[i]!r}")
            i = match.end()
            return match.group(0)
        i += 1
        out = []
        while i < n and text[i] != '"':
            if text[i] == "\\":
                i += 1
                c = text[i]
                if c == "U":
                    out.append(chr(int(text[i + 1:i + 5], 16)))
                    i += 5
                    continue
                out.append({"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f",
                            "v": "\v"}.get(c, c))
                i += 1
            else:
                out.append(text[i])
                i += 1
        if i >= n:
            raise ValueError(f"{path}: unterminated string")
        i += 1
        return "".join(out)

    while True:
        skip()
        if i >= n:
            return entries
        key = token()
        skip()
        if text[i] == ";":
            entries[key] = key
            i += 1
            continue
        if text[i] != "=":
            raise ValueError(f"{path}: expected '=' after {key!r}")
        i += 1
        skip()
        entries[key] = token()
        skip()
        if i >= n or text[i] != ";":
            raise ValueError(f"{path}: expected ';' after {key!r}")
        i += 1


# --- gettext catalogues -------------------------------------------------------------------------

def parse_po(text: str) -> list[dict]:
    """The entries of a catalogue: msgid, msgstr, fuzzy, obsolete."""
    entries = []
    for block in re.split(r"\n\s*\n", text.strip()):
        obsolete = all(line.startswith("#~") for line in block.splitlines() if line.strip())
        lines = [line[2:].lstrip() if line.startswith("#~") else line for line in block.splitlines()]
        fields: dict[str, str] = {}
        current = None
        fuzzy = False
        for line in lines:
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            if line.startswith("#"):
                continue
            match = re.match(r'^(msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?)\s+"(.*)"$', line)
            if match:
                current = match.group(1)
                fields[current] = match.group(2)
            elif current and re.match(r'^"(.*)"$', line):
                fields[current] += line[1:-1]
        if "msgid" not in fields:
            continue
        unescape = lambda s: re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), s)
        entries.append({"msgid": unescape(fields["msgid"]), "msgstr": unescape(fields.get("msgstr", "")),
                        "fuzzy": fuzzy, "obsolete": obsolete})
    return entries


# --- The PPD --------------------------------------------------------------------------------------

def ppd_texts(text: str) -> list[tuple[str, str, str, int]]:
    """(keyword, option keyword, English text, byte limit) of every text a dialog shows (a
    preset's: keyword APPrinterPreset, the preset's name for the option keyword)."""
    texts = []
    option_keys = set()
    for line in text.splitlines():
        if m := re.match(r"^\*OpenGroup: (\w+)/(.*)$", line):
            texts.append(("Translation", m.group(1), m.group(2), GROUP_BYTES))
        elif m := re.match(r"^\*OpenUI \*(\w+)(?:/([^:]*))?:", line):
            option_keys.add(m.group(1))
            if m.group(2):
                texts.append(("Translation", m.group(1), m.group(2), TEXT_BYTES))
        elif m := re.match(r"^\*Custom(\w+) True(?:/([^:]*))?:", line):
            texts.append(("Custom" + m.group(1), "True", m.group(2) or "Custom", TEXT_BYTES))
        elif m := re.match(r"^\*ParamCustom(\w+) (\w+)/([^:]*):", line):
            texts.append(("ParamCustom" + m.group(1), m.group(2), m.group(3), TEXT_BYTES))
        elif m := re.match(r"^\*APPrinterPreset ([\w.-]+)/([^:]*):", line):
            texts.append(("APPrinterPreset", m.group(1), m.group(2), TEXT_BYTES))
    for line in text.splitlines():
        if (m := re.match(r"^\*(\w+) ([\w.]+)/([^:]*):", line)) and m.group(1) in option_keys:
            texts.append((m.group(1), m.group(2), m.group(3), TEXT_BYTES))
    # libcups files the options outside any group (PageSize, PageRegion) under "General".
    if re.search(r"^\*OpenUI \*\w+", re.sub(r"\*OpenGroup:.*?\*CloseGroup:[^\n]*", "", text, flags=re.S),
                 re.M):
        texts.append(("Translation", "General", "General", GROUP_BYTES))
    return texts


def ppd_translations(text: str, language: str) -> dict[tuple[str, str], bytes]:
    found: dict[tuple[str, str], bytes] = {}
    prefix = f"*{language}.".encode()
    for raw in text.encode("latin-1", "surrogateescape").split(b"\n"):
        line = raw.rstrip(b"\r")
        if not line.startswith(prefix):
            continue
        m = re.match(rb"^\*[\w]+\.(\w+) ([\w.-]+)/([^:]*):", line)
        if m:
            found.setdefault((m.group(1).decode(), m.group(2).decode()), m.group(3))
    return found


# --- The check ------------------------------------------------------------------------------------

class Check:
    def __init__(self, root: Path):
        self.root = root
        self.faults: list[str] = []

    def fault(self, message: str) -> None:
        self.faults.append(message)

    def kept(self, name: str) -> set[str]:
        """The texts the language's glossary keeps as they are in English."""
        path = self.root / "docs" / "glossary" / f"{name}.md"
        if not path.is_file():
            self.fault(f"{path.relative_to(self.root)}: no glossary for {name}")
            return set()
        section = re.search(r"^## Kept as in English\n(.*?)(?=^## |\Z)", path.read_text(encoding="utf-8"),
                            re.M | re.S)
        return set(re.findall(r"^- `([^`]+)`", section.group(1), re.M)) if section else set()

    def text(self, where: str, english: str, translated: str, kept: set[str]) -> None:
        if translated.strip() == "":
            self.fault(f"{where}: empty")
        elif translated == english and english not in kept:
            self.fault(f"{where}: still the English text {english!r} (not kept by the glossary)")
        if placeholders(translated) != placeholders(english):
            self.fault(f"{where}: placeholders {placeholders(translated)} differ from the English "
                       f"{placeholders(english)}")

    def strings_tables(self, name: str, kept: set[str]) -> None:
        tag = tag_of(name)
        for english_path in sorted((self.root / "panels").glob("*/Localizable.strings")):
            english = parse_strings(english_path.read_text(encoding="utf-8"), english_path)
            path = english_path.parent / f"{tag}.lproj" / "Localizable.strings"
            where = str(path.relative_to(self.root))
            if not path.is_file():
                self.fault(f"{where}: missing")
                continue
            try:
                table = parse_strings(path.read_text(encoding="utf-8"), path)
            except (ValueError, UnicodeDecodeError) as error:
                self.fault(f"{where}: {error}")
                continue
            for key in english.keys() - table.keys():
                self.fault(f"{where}: no {key!r}")
            for key in table.keys() - english.keys():
                self.fault(f"{where}: {key!r} is no key of the English table")
            for key in english.keys() & table.keys():
                self.text(f"{where}: {key}", english[key], table[key], kept)

    def template(self) -> None:
        with tempfile.TemporaryDirectory() as tmp:
            made = Path(tmp) / "vezel4-print.pot"
            subprocess.run(["bash", str(self.root / "po" / "update-pot"), str(made)], check=True)
            if made.read_text(encoding="utf-8") != (self.root / "po" / "vezel4-print.pot").read_text(encoding="utf-8"):
                self.fault("po/vezel4-print.pot is not what po/update-pot makes of the sources: run it "
                           "and msgmerge the catalogues")

    def catalogue(self, name: str, kept: set[str]) -> None:
        path = self.root / "po" / f"{name}.po"
        where = str(path.relative_to(self.root))
        if not path.is_file():
            self.fault(f"{where}: missing")
            return
        done = subprocess.run(["msgfmt", "--check", "-o", "/dev/null", str(path)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.fault(f"{where}: msgfmt --check: {done.stderr.strip()}")
        template = {e["msgid"] for e in parse_po((self.root / "po" / "vezel4-print.pot").read_text(encoding="utf-8"))
                    if e["msgid"]}
        entries = [e for e in parse_po(path.read_text(encoding="utf-8")) if e["msgid"]]
        present = {e["msgid"] for e in entries if not e["obsolete"]}
        for msgid in sorted(template - present):
            self.fault(f"{where}: no {msgid!r}")
        for entry in entries:
            msgid = entry["msgid"]
            if entry["obsolete"] or msgid not in template:
                self.fault(f"{where}: {msgid!r} is no message of the template")
                continue
            if entry["fuzzy"]:
                self.fault(f"{where}: {msgid!r} is fuzzy")
            self.text(f"{where}: {msgid!r}", msgid, entry["msgstr"], kept)

    def ppd(self, names: list[str], kept_by: dict[str, set[str]]) -> None:
        path = self.root / "ppd" / "orvane-vezel4.ppd"
        data = path.read_bytes()
        text = data.decode("latin-1")
        listed = re.search(r'^\*cupsLanguages: "([^"]*)"', text, re.M)
        listed_names = listed.group(1).split() if listed else []
        if sorted(listed_names) != sorted(names):
            self.fault(f"ppd: *cupsLanguages lists {listed_names}, po/LINGUAS {names}")
        texts = ppd_texts(text)
        for keyword, option, english, _ in texts:
            if any(ord(c) > 0x7F for c in english):
                self.fault(f"ppd: the English text of {keyword} {option} is not 7-bit: {english!r}")
        for name in names:
            translations = ppd_translations(text, name)
            for keyword, option, english, limit in texts:
                where = f"ppd: *{name}.{keyword} {option}"
                raw = translations.get((keyword, option))
                if raw is None:
                    self.fault(f"{where}: missing")
                    continue
                try:
                    translated = raw.decode("utf-8")
                except UnicodeDecodeError:
                    self.fault(f"{where}: not UTF-8")
                    continue
                if len(raw) > limit:
                    self.fault(f"{where}: {len(raw)} bytes, more than the {limit} libcups holds")
                self.text(where, english, translated, kept_by[name])

    def run(self) -> list[str]:
        names = [line.strip() for line in (self.root / "po" / "LINGUAS").read_text().splitlines()
                 if line.strip() and not line.startswith("#")]
        kept_by = {name: self.kept(name) for name in names}
        self.template()
        for name in names:
            self.strings_tables(name, kept_by[name])
            self.catalogue(name, kept_by[name])
        self.ppd(names, kept_by)
        return self.faults


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2])
    faults = Check(parser.parse_args().root).run()
    for fault in faults:
        print(fault)
    print(f"translations: {len(faults)} fault(s)" if faults else "translations: complete")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
