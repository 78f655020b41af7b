#!/usr/bin/env python3
"""Two-sided printing from a KDE application's print dialog to a private cupsd on a local socket.

The dialog is Qt 5's QPrintDialog over a QPrinter with Qt's own CUPS support, run by the test
client vezel4-qt5-print-client on its own virtual display with the private cupsd as its only
CUPS server (CUPS_SERVER, and a HOME of its own). The dialog's two-sided choices must all be
enabled for the product PPD's queue; a job printed with Long side binding, and one left as the
dialog shows it, are recorded option by option as Qt sends them, and the printer's page device
(Ghostscript, page_device.py) must be two-sided, bound at the long edge, at every page of the
first and one-sided at every page of the second. The Advanced page of the printer's properties
must show the PPD's own texts of each group, option and choice in English, and the PPD's
translations of exactly those in French and in Japanese (the locale of the process, as a KDE
session sets it); the expected texts come from the PPD itself.

Usage: qt5_e2e.py --client PATH --xvfb-run PATH --filter PATH --ppd PATH [--keep]
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
import time
from pathlib import Path

from check_translations import ppd_texts, ppd_translations
from page_device import page_devices
from private_cups import PrivateCups, finish_all, parse_paths, unavailable

QUEUE = "vezel4"

# What Qt 5 sends with a job, measured: the paper, the two-sided choice as IPP sides (with every
# job, one-sided too), the pages per sheet; no PPD option that the user left alone. cupsd adds
# the PPD's Duplex for sides and PageSize for media.
QT5_JOB_OPTIONS = {"media=A4", "number-up=1", "number-up-layout=lrtb", "job-billing=", "PageSize=A4"}
# What cupsd adds to every job itself, and the name of Qt's spool file.
VARYING = re.compile(r"^(job-uuid|job-originating-host-name|date-time-at-\w+|time-at-\w+|document-name-supplied)=")


# The translated languages the Advanced page is read in: the locale, and the PPD's tag.
LANGUAGES = [("fr_FR.UTF-8", "fr"), ("ja_JP.UTF-8", "ja")]

Texts = dict[tuple[str, str], str]
Row = tuple[str, str, list[str]]  # ("group", text, []) or ("option", label, choices)


def client(args: argparse.Namespace, cups: PrivateCups, extra: list[str],
           locale: str = "C.UTF-8") -> subprocess.CompletedProcess:
    home = cups.root / "home"
    runtime = home / "runtime"
    runtime.mkdir(parents=True, exist_ok=True)
    runtime.chmod(0o700)  # as Qt wants its runtime folder
    env = {key: value for key, value in cups.environment().items()
           if not key.startswith("LC_") and key != "LANGUAGE"}
    env.update(HOME=str(home), QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime), LANG=locale)
    return subprocess.run(
        [str(args.xvfb_run), "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp", str(args.client),
         "--printer", QUEUE, *extra],
        capture_output=True, text=True, env=env, timeout=120)


def sent_options(cups: PrivateCups, job_id: int) -> set[str]:
    """The job options of the job as the product filter gets them, without what varies."""
    line = next((line for line in cups.job_log(job_id).splitlines() if "argv[5]=" in line), "")
    options = line.split('argv[5]="', 1)[-1].rstrip('"').split()
    return {option for option in options if not VARYING.match(option)}


def check_job(cups: PrivateCups, done: subprocess.CompletedProcess, before: set[int], output: Path,
              options: set[str], page: dict[str, str]) -> list[str]:
    if done.returncode != 0 or "sent" not in done.stdout.splitlines():
        return [f"the client ended {done.returncode}: {done.stdout}{done.stderr}"]
    jobs = set(cups.jobs()) - before
    if len(jobs) != 1:
        return [f"new jobs {sorted(jobs)}"]
    job_id = jobs.pop()
    if (state := cups.wait_for({job_id})[job_id]) != "completed":
        return [f"job {job_id} ended {state}", cups.job_log(job_id)]
    problems = []
    if (sent := sent_options(cups, job_id)) != options:
        problems.append(f"Qt sent {sorted(sent - options)} and not {sorted(options - sent)}")
    try:
        pages = page_devices(output.read_bytes())
    except (OSError, RuntimeError) as error:
        return problems + [str(error)]
    if len(pages) != 2:
        problems.append(f"{len(pages)} pages, not 2")
    for number, device in enumerate(pages, 1):
        if any(device.get(key) != value for key, value in page.items()):
            problems.append(f"page {number}: {device}")
    return problems


def advanced_page(done: subprocess.CompletedProcess) -> list[Row]:
    rows: list[Row] = []
    for line in done.stdout.splitlines():
        if line.startswith("group: "):
            rows.append(("group", line[len("group: "):], []))
        elif line.startswith("option: "):
            label, _, choices = line[len("option: "):].partition(":")
            rows.append(("option", label, [choice.strip() for choice in choices.split(" | ")]))
    return rows


class PpdTexts:
    """The PPD's texts of the groups, options and choices that a dialog shows."""

    def __init__(self, ppd_text: str):
        self.text = ppd_text
        self.english: Texts = {}
        self.choices: dict[str, list[str]] = {}  # option keyword: its choices, in the PPD's order
        self.groups = set(re.findall(r"^\*OpenGroup: (\w+)/", ppd_text, re.M))
        for keyword, spec, text, _ in ppd_texts(ppd_text):
            self.english[(keyword, spec)] = text
            if keyword.startswith("Custom"):
                self.choices.setdefault(keyword[len("Custom"):], []).append("Custom")
            elif keyword not in ("Translation", "APPrinterPreset") and not keyword.startswith(
                    "ParamCustom"):
                self.choices.setdefault(keyword, []).append(spec)

    def keyword(self, kind: str, english: str) -> list[str]:
        """The keywords of the groups or options (`kind`) whose own text is `english`."""
        return [spec for (keyword, spec), text in self.english.items()
                if keyword == "Translation" and text == english
                and (spec in self.groups) == (kind == "group")]

    def row(self, kind: str, key: str, texts: Texts) -> Row:
        """The row of the group or option `key` as it reads with `texts`."""
        def text(name: tuple[str, str]) -> str:
            return texts.get(name, f"(no text for {name[0]} {name[1]})")

        if kind == "group":
            return (kind, text(("Translation", key)), [])
        # A custom option's own choices first: libcups adds "Custom" after them.
        ordered = sorted(self.choices.get(key, []), key=lambda choice: choice == "Custom")
        return (kind, text(("Translation", key)),
                [text((f"Custom{key}", "True") if choice == "Custom" else (key, choice))
                 for choice in ordered])


def check_advanced_pages(args: argparse.Namespace, cups: PrivateCups) -> list[tuple[str, list[str]]]:
    ppd = PpdTexts(args.ppd.read_text(encoding="latin-1"))
    done = client(args, cups, ["--advanced", "yes"])
    shown = advanced_page(done)
    problems = [] if done.returncode == 0 else [f"the client ended {done.returncode}: {done.stderr}"]
    keys: list[tuple[str, str]] = []
    for kind, text, choices in shown:
        found = ppd.keyword(kind, text)
        if len(found) != 1:
            problems.append(f"the {kind} {text!r} is {found} of the PPD")
            continue
        keys.append((kind, found[0]))
        if (kind, text, choices) != (wanted := ppd.row(kind, found[0], ppd.english)):
            problems.append(f"shown {(kind, text, choices)}, the PPD has {wanted}")
    if sum(kind == "option" for kind, _ in keys) < 20:
        problems.append(f"only {keys} shown")
    results = [("the Advanced page shows the PPD's own texts in English", problems)]

    for locale, tag in LANGUAGES:
        texts = {key: text.decode("utf-8") for key, text in ppd_translations(ppd.text, tag).items()}
        done = client(args, cups, ["--advanced", "yes"], locale)
        problems = [] if done.returncode == 0 else [f"the client ended {done.returncode}: {done.stderr}"]
        wanted_rows = [ppd.row(kind, key, texts) for kind, key in keys]
        translated = advanced_page(done)
        for number in range(max(len(translated), len(wanted_rows))):
            found = translated[number] if number < len(translated) else None
            wanted = wanted_rows[number] if number < len(wanted_rows) else None
            if found != wanted:
                problems.append(f"row {number + 1}: shown {found}, the PPD's {tag} texts {wanted}")
        results.append((f"the Advanced page in {locale} shows the PPD's {tag} texts", problems))
    return results


def main() -> int:
    args = parse_paths(__doc__.splitlines()[0], [
        ("client", "the built vezel4-qt5-print-client"), ("xvfb-run", "xvfb-run"),
        ("filter", "the built OVVezel4Filter"), ("ppd", "the product PPD")])
    if (status := unavailable()) is not None:
        return status

    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    results: list[tuple[str, list[str]]] = []
    try:
        cups.start()
        output = cups.add_queue(QUEUE, args.ppd.resolve())

        before = set(cups.jobs())
        done = client(args, cups, ["--two-sided", "long", "--pages", "2"])
        lines = done.stdout.splitlines()
        problems = []
        if "two-sided: none=on long=on short=on" not in lines:
            problems.append(f"the dialog's two-sided choices: {[line for line in lines if 'two-sided' in line]}")
        printers = {line[len("printer: "):] for line in lines if line.startswith("printer: ")}
        if printers != {QUEUE}:
            problems.append(f"Qt offers the printers {sorted(printers)}")
        results.append(("the dialog's two-sided choices are enabled", problems))
        results.append(("Long side binding prints two-sided", check_job(
            cups, done, before, output, QT5_JOB_OPTIONS | {"sides=two-sided-long-edge", "Duplex=DuplexNoTumble"},
            {"Duplex": "true", "Tumble": "false"})))

        before = set(cups.jobs())
        done = client(args, cups, ["--pages", "2"])
        results.append(("the dialog as it opens prints one-sided", check_job(
            cups, done, before, output, QT5_JOB_OPTIONS | {"sides=one-sided", "Duplex=None"},
            {"Duplex": "false"})))

        results += check_advanced_pages(args, cups)
    finally:
        cups.stop()
    return finish_all(results, started, cups)


if __name__ == "__main__":
    sys.exit(main())
