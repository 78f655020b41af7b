#!/usr/bin/env python3
"""A secure job from an application's print dialog to a private cupsd on a local socket.

The dialog is GTK 3's GtkPrintUnixDialog with GTK's own CUPS backend (what Firefox, LibreOffice
and Evince show on Debian 12), run by the test client vezel4-gtk3-print-client on its own
virtual display with the private cupsd as its only CUPS server (CUPS_SERVER, and a HOME of its
own so that no lpoptions file counts). It picks Secure Print in Output Mode, types the
identifier and the password into the Security fields that the product PPD's typed options give
it, with real key presses, and clicks Print. The job must reach the printer held for secure
print with that identifier and the cipher bytes of that password (vezel4-codec makes the same
password text), and the password itself must appear nowhere in what the printer receives.
Then it picks Two-sided Long Edge in Page Setup (and once Booklet under Advanced as well): the
job GTK sends is recorded option by option, and the printer's page device (Ghostscript,
page_device.py) must be two-sided at every page, a booklet where one was asked for.

The dialog runs in the language of its locale (LANG): in French for its picture, in German for
the secure job and the two-sided one again, whose options it finds by their German names (the
PPD's translations, GTK's own for Two-sided); each German job must be its English job byte for
byte, and GTK must send the same options: the language never reaches the printer.

Usage: gtk3_e2e.py --client PATH --xvfb-run PATH --filter PATH --ppd PATH --codec PATH [--keep]
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
import time
from pathlib import Path

from pjl_rules import (ENTER_POSTSCRIPT, UEL_PJL_EOJ, UEL_PJL_JOB, UEL, first_difference,
                       full_user_name, header, password_bytes)
from page_device import page_devices
from private_cups import PrivateCups, finish_all, parse_paths, run, unavailable

# The password is this test's own: typed into the dialog's fields, it travels in clear on the
# filters' command lines, which every process of the machine may read, and the tests that look
# there for their own passwords (e2e.window, e2e.privacy) may run at the same time.
PASSWORD = "gtk3pass"
IDENTIFIER = "7391"
TITLE = "GTK 3 report"
QUEUE = "vezel4"
TWO_PAGES = b"".join([
    b"%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n",
    b"%%Page: 1 1\n/Courier findfont 12 scalefont setfont 72 720 moveto (one) show showpage\n",
    b"%%Page: 2 2\n72 720 moveto (two) show showpage\n%%EOF\n",
])
DOCUMENT = b"".join([
    b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n",
    b"%%Page: 1 1\n/Courier findfont 12 scalefont setfont 72 720 moveto (from gtk3) show showpage\n",
    b"%%EOF\n",
])


# The same choices and typed values as each language's dialog names them: the PPD's texts in
# its translations, Two-sided and its choices in GTK's own ("T_wo-sided:", "printing option
# value|Long Edge (Standard)").
SECURE_JOB = {
    "C.UTF-8": ["--choose", "Output Mode=Secure Print", "--choose", "Staple=2 Staples (Left)",
                "--type", f"Secure Print ID={IDENTIFIER}", "--type-secret", "Secure Print Password"],
    "de_DE.UTF-8": ["--choose", "Ausgabemodus=Vertraulicher Druck",
                    "--choose", "Heften=2 Heftklammern (links)",
                    "--type", f"Kennung f\u00fcr vertraulichen Druck={IDENTIFIER}",
                    "--type-secret", "Passwort f\u00fcr vertraulichen Druck"],
    "fr_FR.UTF-8": ["--choose", "Mode de sortie=Impression s\u00e9curis\u00e9e",
                    "--choose", "Agrafage=2 agrafes (\u00e0 gauche)",
                    "--type", f"Identifiant d\u2019impression s\u00e9curis\u00e9e={IDENTIFIER}",
                    "--type-secret", "Mot de passe d\u2019impression s\u00e9curis\u00e9e"],
}
TWO_SIDED = {
    "C.UTF-8": ["--choose", "Two-sided=Long Edge (Standard)"],
    "de_DE.UTF-8": ["--choose", "Beidseitig=Langer Rand (Vorgabe)"],
}

# What GTK 3 sends with every job to a queue of the product PPD, measured: every option of the
# PPD as the dialog shows it (on/off options as OPTION and noOPTION), whether the user touched it
# or not, but PageRegion and the installed options (SetResolution), which it does not show; and
# number-up, and Collate off. Two-sided from Page Setup is Duplex.
GTK3_JOB_OPTIONS = {
    "BackCoverPage=None", "BackCoverTray=Tray2", "Binding=LeftEdge", "Combination=None", "Duplex=None",
    "Fold=None", "FrontCoverPage=None", "FrontCoverTray=Tray2", "GraphicColorSetting=Vivid",
    "GraphicSmoothing=Off", "InputSlot=Auto", "MediaType=Plain", "OHPOpTray=Tray2", "OVBoxFileName=None",
    "OVBoxNumber=None", "OVCollate", "OVSecureID=None", "OVSecurePassword=None", "OVSectionName=None",
    "OVSectionPassword=None", "OVUserName=None", "OVUserPassword=None", "OriginalImageType=Standard",
    "OutputBin=FinisherUpper", "PageSize=A4", "PhotoColorMatching=Photographic", "PhotoPureBlack=Off",
    "PhotoScreen=Gradation", "PhotoSmoothing=Off", "Punch=None", "Resolution=600dpi", "SelectColor=Auto",
    "Staple=None", "TextColorMatching=Vivid", "TextPureBlack=On", "TextScreen=Resolution",
    "TransparencyInterleave=None", "WaitMode=normal", "noCenterErase", "noCollate", "noOVAuthentication",
    "noOVDuplex", "noOVSectionManagement", "noOffset", "number-up=1",
}
# The attributes cupsd adds to every job itself.
SPOOLER_OWN = re.compile(r"^(job-uuid|job-originating-host-name|date-time-at-\w+|time-at-\w+)=")


def client(args: argparse.Namespace, cups: PrivateCups, extra: list[str],
           stdin: str = "", lang: str = "C.UTF-8") -> subprocess.CompletedProcess:
    home = cups.root / "home"
    home.mkdir(exist_ok=True)
    env = dict(cups.environment(), HOME=str(home), LANG=lang)
    for name in ["LANGUAGE", "LC_ALL", "LC_MESSAGES"]:
        env.pop(name, None)
    return subprocess.run(
        [str(args.xvfb_run), "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp", str(args.client),
         "--printer", QUEUE, *extra],
        input=stdin, capture_output=True, text=True, env=env, timeout=120)


def locale_missing(lang: str) -> bool:
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    return lang.lower().replace("utf-8", "utf8") not in names


def sent_options(cups: PrivateCups, job_id: int) -> set[str]:
    """The job options GTK sent (the filter's argv[5] without what cupsd adds itself)."""
    line = next((line for line in cups.job_log(job_id).splitlines() if "argv[5]=" in line), "")
    options = line.split('argv[5]="', 1)[-1].rstrip('"').split()
    return {option for option in options if not SPOOLER_OWN.match(option)}


def check_two_sided(cups: PrivateCups, done: subprocess.CompletedProcess, before: set[int],
                    output: Path, options: set[str], page: dict[str, str], conflicts: str) -> list[str]:
    """A job printed from the dialog: sent with exactly `options`, the dialog's conflict line
    `conflicts`, and the page device `page` at every page."""
    if done.returncode != 0 or "sent" not in done.stdout.splitlines():
        return [f"the client ended {done.returncode}: {done.stdout}{done.stderr}"]
    problems = []
    if f"conflicts: {conflicts}" not in done.stdout.splitlines():
        problems.append(f"the dialog does not say conflicts: {conflicts}: {done.stdout}")
    jobs = set(cups.jobs()) - before
    if len(jobs) != 1:
        return problems + [f"new jobs {sorted(jobs)}"]
    job_id = jobs.pop()
    if (state := cups.wait_for({job_id})[job_id]) != "completed":
        return problems + [f"job {job_id} ended {state}", cups.job_log(job_id)]
    sent = sent_options(cups, job_id)
    if sent != options:
        problems.append(f"GTK sent {sorted(sent - options)} and not {sorted(options - sent)}")
    try:
        pages = page_devices(output.read_bytes())
    except (OSError, RuntimeError) as error:
        return problems + [str(error)]
    for number, device in enumerate(pages, 1):
        if any(device.get(key) != value for key, value in page.items()):
            problems.append(f"page {number}: {device}")
    if len(pages) != 2:
        problems.append(f"{len(pages)} pages")
    return problems


def check_job(cups: PrivateCups, output: Path, codec: Path) -> list[str]:
    jobs = cups.jobs()
    if len(jobs) != 1:
        return [f"the spooler has the jobs {jobs}"]
    job_id = next(iter(jobs))
    states = cups.wait_for({job_id})
    if states[job_id] != "completed":
        return [f"job {job_id} ended {states[job_id]}", cups.job_log(job_id)]
    options = next((line for line in cups.job_log(job_id).splitlines() if "argv[5]=" in line), "")
    if f"OVSecureID=Custom.{IDENTIFIER}" not in options:
        return [f"GTK did not send the typed identifier as OVSecureID=Custom.{IDENTIFIER}"]

    encoded = run(str(codec), "encode-password", input=PASSWORD + "\n", text=True).stdout.strip()
    # No PMJobName and no login name from GTK: the job's title and its user's full name.
    head = UEL_PJL_JOB + b"\n" + header(TITLE.encode(), full_user_name(), [
        b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
        b'@PJL SET OVJOBID = "' + IDENTIFIER.encode() + b'"\n',
        b'@PJL SET HOLDKEY = "' + password_bytes(encoded) + b'"\n']) + ENTER_POSTSCRIPT
    actual = output.read_bytes() if output.exists() else b""
    problems = []
    if not actual.startswith(head):
        problems.append(first_difference(actual[:len(head)], head))
    if not actual.endswith(UEL_PJL_EOJ + b"\n" + UEL) or b"(from gtk3) show" not in actual:
        problems.append("the document or the PJL trailer is missing")
    if PASSWORD.encode() in actual:
        problems.append("the password itself reaches the printer")
    return problems


def main() -> int:
    args = parse_paths(__doc__.splitlines()[0], [
        ("client", "the built vezel4-gtk3-print-client"), ("xvfb-run", "xvfb-run"),
        ("filter", "the built OVVezel4Filter"), ("ppd", "the product PPD"),
        ("codec", "the built vezel4-codec")])

    if (status := unavailable()) is not None:
        return status

    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    results: list[tuple[str, list[str]]] = []
    try:
        cups.start()
        output = cups.add_queue(QUEUE, args.ppd.resolve())
        document = cups.root / "gtk3-job.ps"
        document.write_bytes(DOCUMENT)

        missing = [lang for lang in SECURE_JOB if lang != "C.UTF-8" and locale_missing(lang)]
        if missing:
            results.append(("the locales of scripts/locales", [f"not generated: {missing} "
                                                                "(bash scripts/deps)"]))
        picture = cups.root / "dialog.png"
        done = client(args, cups, [*SECURE_JOB["fr_FR.UTF-8"], "--screenshot", str(picture)],
                      PASSWORD + "\n", lang="fr_FR.UTF-8")
        problems = [] if done.returncode == 0 else [f"the client ended {done.returncode}: {done.stderr}"]
        if not picture.exists() or not picture.read_bytes().startswith(b"\x89PNG\r\n\x1a\n"):
            problems.append("no picture of the dialog")
        results.append(("the French dialog shows the typed fields by their French names "
                        "(--screenshot)", problems))

        done = client(args, cups, [*SECURE_JOB["C.UTF-8"], "--document", str(document), "--title", TITLE],
                      PASSWORD + "\n")
        problems = []
        # The dialog may offer the private spooler's queue and GTK's own file printer, nothing
        # from a system spooler.
        printers = {line[len("printer: "):] for line in done.stdout.splitlines()
                    if line.startswith("printer: ")}
        if printers != {QUEUE, "Print to File"}:
            problems.append(f"the dialog offers the printers {sorted(printers)}")
        if done.returncode != 0 or "sent" not in done.stdout.splitlines():
            problems.append(f"the client ended {done.returncode}: {done.stdout}{done.stderr}")
        else:
            problems += check_job(cups, output, args.codec)
        if PASSWORD in done.stdout + done.stderr:
            problems.append("the password appears in the client's output")
        results.append(("a secure job typed into GTK 3's print dialog", problems))

        english = output.read_bytes() if output.exists() else b""
        output.unlink(missing_ok=True)
        done = client(args, cups, [*SECURE_JOB["de_DE.UTF-8"], "--document", str(document), "--title", TITLE],
                      PASSWORD + "\n", lang="de_DE.UTF-8")
        problems = []
        if done.returncode != 0 or "sent" not in done.stdout.splitlines():
            problems.append(f"the German dialog: the client ended {done.returncode}: "
                            f"{done.stdout}{done.stderr}")
        else:
            jobs = cups.jobs()
            states = cups.wait_for(set(jobs))
            if any(state != "completed" for state in states.values()):
                problems.append(f"the German job ended {states}")
            german = output.read_bytes() if output.exists() else b""
            if german != english or not english:
                problems.append("the job from the German dialog differs from the English one: " +
                                first_difference(german, english))
        results.append(("GTK 3's dialog in German shows the PPD's German names, and its job is "
                        "the English job byte for byte", problems))

        # Two-sided from Page Setup: the standard Duplex option, which the dialog shows there.
        two_pages = cups.root / "gtk3-two-pages.ps"
        two_pages.write_bytes(TWO_PAGES)
        two_sided_options = GTK3_JOB_OPTIONS - {"Duplex=None"} | {"Duplex=DuplexNoTumble"}
        two_sided_page = {"Duplex": "true", "Tumble": "false", "OVBooklet": "false"}
        before = set(cups.jobs())
        done = client(args, cups, [*TWO_SIDED["C.UTF-8"], "--document", str(two_pages)])
        results.append(("Two-sided Long Edge in Page Setup prints two-sided", check_two_sided(
            cups, done, before, output, two_sided_options, two_sided_page, "no")))
        english = output.read_bytes() if output.exists() else b""
        # The same in German: GTK's own German Two-sided, the same options sent, the same bytes.
        output.unlink(missing_ok=True)
        before = set(cups.jobs())
        done = client(args, cups, [*TWO_SIDED["de_DE.UTF-8"], "--document", str(two_pages)],
                      lang="de_DE.UTF-8")
        problems = check_two_sided(cups, done, before, output, two_sided_options, two_sided_page, "no")
        german = output.read_bytes() if output.exists() else b""
        if not problems and (german != english or not english):
            problems.append("the two-sided job from the German dialog differs from the English one: " +
                            first_difference(german, english))
        results.append(("Beidseitig Langer Rand in the German Page Setup sends the same options and "
                        "prints the English two-sided job byte for byte", problems))
        # Booklet (Advanced) with Two-sided: a booklet. The dialog flags the Finishing page's own
        # constraint (a booklet needs 2-Sided Printing, which GTK shows off under Advanced).
        before = set(cups.jobs())
        done = client(args, cups, [*TWO_SIDED["C.UTF-8"], "--choose", "Combination=Booklet",
                                   "--document", str(two_pages)])
        results.append(("Booklet with Two-sided Long Edge prints a booklet", check_two_sided(
            cups, done, before, output,
            GTK3_JOB_OPTIONS - {"Duplex=None", "Combination=None"} | {"Duplex=DuplexNoTumble", "Combination=Booklet"},
            {"Duplex": "true", "Tumble": "false", "OVBooklet": "true"}, "yes")))
    finally:
        cups.stop()
    return finish_all(results, started, cups)


if __name__ == "__main__":
    sys.exit(main())
