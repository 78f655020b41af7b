#!/usr/bin/env python3
"""The product PPD's options in CUPS's web interface, in each language the PPD carries.

A private cupsd with its web interface on (its local socket only) holds a queue made from the
product PPD. Its administration page "Set Default Options" is asked for as a browser asks for it,
with the browser's Accept-Language. In English every option, choice and custom parameter must
show the PPD's own text; in each translated language, the same options with the PPD's
translation of every one of those texts, and of every group heading; in a language the PPD does
not carry, English again. The expected texts come from the PPD itself.

Usage: web_interface_e2e.py --filter PATH --ppd PATH [--keep]
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import html
import re
import sys
import time
from pathlib import Path

from check_translations import ppd_texts, ppd_translations
from private_cups import PrivateCups, finish_all, parse_paths, unavailable

QUEUE = "vezel4"
SET_OPTIONS = {"OP": "set-printer-options", "PRINTER_NAME": QUEUE}
# Each translated language as a browser of that language asks for it, with the PPD's tag.
BROWSERS = [("fr", "fr-FR,fr;q=0.9,en;q=0.8"), ("de", "de-DE,de;q=0.9,en;q=0.8"),
            ("es", "es-ES,es;q=0.9"), ("it", "it-IT,it;q=0.9,en;q=0.8"),
            ("ja", "ja,en-US;q=0.7,en;q=0.3"), ("zh_CN", "zh-CN,zh;q=0.9")]
# Groups whose headings CUPS writes itself: the installable options, and "General" (the options
# outside any group).
CUPS_HEADINGS = {"InstallableOptions", "General"}
# The one UI option the page leaves out: CUPS sets PageRegion from PageSize.
NOT_SHOWN = {"PageRegion"}

Texts = dict[tuple[str, str], str]


def option_rows(page: str, english: Texts) -> dict[str, dict]:
    """Each of the PPD's options on the page (`english`: the PPD's own texts): its text, its
    choices' texts by choice, and the texts of the custom parameters the PPD names. CUPS's own
    rows (banners, policies) and texts (a custom page size's fields and units) are left out."""
    rows: dict[str, dict] = {}
    # A row runs from its label to the next one: a custom option's parameters are a table in it.
    for row in re.split(r'(?=<TH CLASS="label")', page):
        match = re.search(r'<A NAME="(\w+)">(.*?)</A>', row)
        if not match or ("Translation", match.group(1)) not in english:
            continue
        key = match.group(1)
        menu = re.search(rf'<SELECT NAME="{key}"[^>]*>(.*?)</SELECT>', row, re.S)
        choices = dict(re.findall(r'<OPTION [^>]*VALUE="([^"]*)">([^<]*)', menu.group(1))
                       if menu else [])
        choices |= dict(re.findall(rf'VALUE="([^"]*)"><LABEL FOR="{key}">(.*?)</LABEL>', row))
        parameters = {parameter: text for text, parameter in re.findall(
            rf'<TH CLASS="sublabel">(.*?):</TH>\s*<TD><INPUT [^>]*NAME="{key}\.(\w+)"', row)
            if (f"ParamCustom{key}", parameter) in english}
        rows[key] = {"text": html.unescape(match.group(2)),
                     "choices": {v: html.unescape(t.strip()) for v, t in choices.items()},
                     "parameters": {p: html.unescape(t) for p, t in parameters.items()}}
    return rows


def headings(page: str) -> list[str]:
    return [html.unescape(text) for text in re.findall(r'<H3 ALIGN="CENTER">(.*?)</H3>', page)]


def expected_rows(shown: dict[str, dict], texts: Texts) -> dict[str, dict]:
    """The rows `shown` (in English) as they read with `texts`, the PPD's texts of one language
    by (keyword, option keyword) as check_translations names them."""
    def text(keyword: str, spec: str, english: str) -> str:
        return texts.get((keyword, spec), f"(no text for {keyword} {spec}; English {english!r})")

    rows = {}
    for key, row in shown.items():
        rows[key] = {
            "text": text("Translation", key, row["text"]),
            "choices": {value: text(f"Custom{key}", "True", english) if value == "Custom"
                        else text(key, value, english) for value, english in row["choices"].items()},
            "parameters": {parameter: text(f"ParamCustom{key}", parameter, english)
                           for parameter, english in row["parameters"].items()}}
    return rows


def differences(found: dict[str, dict], wanted: dict[str, dict]) -> list[str]:
    problems = []
    for key in sorted(found.keys() | wanted.keys()):
        if key not in found or key not in wanted:
            problems.append(f"{key}: shown {key in found}, expected {key in wanted}")
        elif found[key] != wanted[key]:
            problems.append(f"{key}: shown {found[key]}\n  expected {wanted[key]}")
    return problems


def main() -> int:
    args = parse_paths(__doc__.splitlines()[0], [
        ("filter", "the built OVVezel4Filter"), ("ppd", "the product PPD")])
    if (status := unavailable()) is not None:
        return status
    ppd_text = args.ppd.read_text(encoding="latin-1")
    texts = ppd_texts(ppd_text)
    english: Texts = {(keyword, spec): text for keyword, spec, text, _ in texts}
    groups = [spec for keyword, spec, _, _ in texts
              if keyword == "Translation" and re.search(rf"^\*OpenGroup: {spec}/", ppd_text, re.M)
              and spec not in CUPS_HEADINGS]
    options = set(re.findall(r"^\*OpenUI \*(\w+)", ppd_text, re.M))

    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep, web_interface=True)
    results: list[tuple[str, list[str]]] = []
    try:
        cups.start()
        cups.add_queue(QUEUE, args.ppd.resolve())

        shown = option_rows(cups.web_page("/admin/", SET_OPTIONS, "en-US,en;q=0.9"), english)
        hidden = options - set(shown) - NOT_SHOWN
        problems = [f"not shown: {sorted(hidden)}"] if hidden else []
        problems += differences(shown, expected_rows(shown, english))
        results.append(("English: the PPD's own texts", problems))

        for tag, accept_language in BROWSERS:
            translated = {key: text.decode("utf-8") for key, text in
                          ppd_translations(ppd_text, tag).items()}
            page = cups.web_page("/admin/", SET_OPTIONS, accept_language)
            problems = differences(option_rows(page, english), expected_rows(shown, translated))
            missing = [translated.get(("Translation", group), group) for group in groups
                       if translated.get(("Translation", group)) not in headings(page)]
            if missing:
                problems.append(f"group headings {missing} missing from {headings(page)}")
            results.append((f"{tag} ({accept_language}): the PPD's {tag} texts", problems))

        page = cups.web_page("/admin/", SET_OPTIONS, "pt-BR,pt;q=0.9")
        results.append(("a language the PPD does not carry (pt-BR): English",
                        differences(option_rows(page, english), expected_rows(shown, english))))
    finally:
        cups.stop()
    return finish_all(results, started, cups)

if __name__ == "__main__":
    sys.exit(main())
