#!/usr/bin/env python3
"""Installs the built Debian packages on this machine, checks the installed driver and dialog end
to end, and purges them again.

`apt-get install` takes the two .deb files; then the files that `dpkg -L` lists are checked
where they landed (the filter as CUPS demands it, the PPD, the bundles, the desktop entry, the
AppStream metadata, the man pages), a private cupsd on a local socket lists the model with
`lpinfo -m`, a queue made with `lpadmin -m` prints a secure job from the installed vezel4-print
through its installed panels and the installed filter (the exact bytes the device must receive), the installed vezel4-print
writes --summary and --show in French from the installed tables, PPD and catalogue,
and a private cupsd laid out with another filter leaves the installed one alone (`dpkg --verify`).
`apt-get purge` runs at the end whatever happened; after it, nothing that `dpkg -L` listed may be
left but folders that other packages own too.

Usage: PYTHONPATH=BUILD/contract/python install_test.py --packages DIR [--keep]
(the product's facts that the expected job carries, from a CMake build of the same sources, as
for the end-to-end tests)
Exit status: 0 every check passed, 1 a check failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
TESTS = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TESTS / "e2e"))
sys.path.insert(0, str(TESTS / "install"))
from check_install import (check_bundle, check_cups_program, check_desktop_entry,  # noqa: E402
                           check_metainfo, check_translations)
from dialog_e2e import JOB, cases, compare_job  # noqa: E402
from private_cups import (PRODUCT_FILTER, PrivateCups, reference_ppd, report, run,  # noqa: E402
                          unavailable)

PACKAGES = ["printer-driver-vezel4", "vezel4-print"]
FILTER = Path("/usr/lib/cups/filter") / PRODUCT_FILTER
MODEL = "orvane/orvane-vezel4.ppd"
PPD = Path("/usr/share/cups/model") / MODEL
PROGRAM = Path("/usr/bin/vezel4-print")
CODEC = Path("/usr/bin/vezel4-codec")
PLATFORM = Path("/usr/lib/vezel4")
BUNDLES = ["SecurityPanel", "ImageLayoutPanel", "FinishingPanel", "SetupPanel"]
MAN_PAGES = [Path("/usr/share/man/man1/vezel4-print.1.gz"),
             Path("/usr/share/man/man1/vezel4-codec.1.gz"),
             Path("/usr/share/man/man8/OVVezel4Filter.8.gz")]
SOURCE_PPD = TESTS.parent / "ppd/orvane-vezel4.ppd"
LANGUAGES = [line.strip() for line in (TESTS.parent / "po/LINGUAS").read_text().splitlines()
             if line.strip() and not line.startswith("#")]
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"]


def apt(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([*APT, *args], capture_output=True, text=True,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def installed_state(package: str) -> str:
    done = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", package],
                          capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else "not-installed"


def check_layout(files: set[str]) -> list[str]:
    problems: list[str] = []
    for path in [FILTER, PPD, PROGRAM, CODEC, *MAN_PAGES]:
        if str(path) not in files:
            problems.append(f"{path} is in no package")
    # The driver goes on print servers without a desktop: nothing of it needs GTK.
    needs = run("dpkg-query", "-W", "-f=${Depends}", PACKAGES[0], text=True).stdout
    if "gtk" in needs:
        problems.append(f"{PACKAGES[0]} needs {needs}")
    if FILTER.is_file():
        check_cups_program(FILTER, problems)
    if not PPD.is_file() or PPD.read_bytes() != SOURCE_PPD.read_bytes():
        problems.append(f"{PPD} is not {SOURCE_PPD}")
    for name in BUNDLES:
        check_bundle(PLATFORM / "panels" / f"{name}.bundle", name, PLATFORM, problems)
    check_desktop_entry(Path("/usr/share"), PROGRAM, problems)
    check_translations(PLATFORM / "panels", BUNDLES, Path("/usr/share/locale"), LANGUAGES,
                       problems)
    check_metainfo([Path(path) for path in files], Path("/usr/share"), problems)
    for page in MAN_PAGES:
        done = subprocess.run(["man", "--warnings", "-l", str(page)], capture_output=True,
                              text=True, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1"))
        if done.returncode != 0 or done.stderr or not done.stdout:
            problems.append(f"man {page}: {done.returncode} {done.stderr!r}")
    return problems


def check_help() -> list[str]:
    done = subprocess.run([str(PROGRAM), "--help"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0 or "--queue" not in done.stdout or done.stderr:
        return [f"vezel4-print --help ended {done.returncode}: {done.stdout!r} {done.stderr!r}"]
    return []


def check_summary_in_french() -> list[str]:
    """The installed vezel4-print under LANG=fr_FR.UTF-8: the panels' French tables, the PPD's
    French texts and the installed French catalogue (the words of --show)."""
    env = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "fr_FR.UTF-8"
    env.pop("VEZEL4_PLUGINS", None)
    done = subprocess.run([str(PROGRAM), "--ppd", str(PPD), "--select", "WaitMode=secure",
                           "--type", "secure-id=1234", "--summary", "--show"],
                          capture_output=True, text=True, env=env, timeout=60)
    if done.returncode != 0:
        return [f"vezel4-print ended {done.returncode}: {done.stderr!r}"]
    problems = []
    expected = ["S\u00e9curit\u00e9\n  Mode de sortie: Impression s\u00e9curis\u00e9e\n"
                "  Identifiant d\u2019impression: 1234\n",
                "  Type de papier: Papier ordinaire (64\u2013105 g/m\u00b2)\n",
                "  choix\u00a0: Impression normale, *Impression s\u00e9curis\u00e9e, "]
    for text in expected:
        if text not in done.stdout:
            problems.append(f"no {text!r} in {done.stdout!r}")
    return problems


def check_model_listed(cups: PrivateCups) -> list[str]:
    listed = run("lpinfo", "-h", cups.server, "-m", text=True).stdout.splitlines()
    ours = [line for line in listed if line.startswith(MODEL + " ")]
    if len(ours) != 1 or "Orvane Vezel4 T410 PS" not in ours[0]:
        return [f"lpinfo -m lists {ours} for {MODEL} among {len(listed)} models"]
    return []


def check_secure_job(cups: PrivateCups) -> list[str]:
    """A queue of the installed model prints a secure job from the installed vezel4-print (its
    default plug-in folder: the installed bundles) through the installed filter."""
    queue = "installed"
    output = cups.root / "out" / f"{queue}.prn"
    run("lpadmin", "-h", cups.server, "-p", queue, "-E", "-v", f"file:{output}", "-m", MODEL)
    linked = Path(os.path.realpath(cups.root / "serverbin/filter" / PRODUCT_FILTER))
    if linked != FILTER:
        return [f"the spooler's {PRODUCT_FILTER} is {linked}, not {FILTER}"]
    case = next(c for c in cases() if c.name == "secure print")
    document = cups.root / f"{queue}.ps"
    document.write_bytes(JOB)
    env = cups.environment()
    env.pop("VEZEL4_PLUGINS", None)
    done = subprocess.run(
        [str(PROGRAM), "--queue", queue, *case.actions, "--title", case.title, "--print",
         str(document)],
        input="".join(p + "\n" for p in case.passwords), capture_output=True, text=True,
        env=env, timeout=60)
    match = re.fullmatch(rf"request id is {queue}-(\d+) \(1 file\(s\)\)\n", done.stdout)
    if done.returncode != 0 or not match:
        return [f"vezel4-print ended {done.returncode}: {done.stdout!r} {done.stderr!r}"]
    ref_ppd = cups.root / "reference.ppd"
    reference_ppd(PPD, ref_ppd)
    return compare_job(cups, case, queue, document, int(match.group(1)), output, ref_ppd, CODEC)


def check_filter_left_alone() -> list[str]:
    """A private cupsd laid out with another filter copies it into its own folder; the installed
    filter, a link's target there, keeps its bytes."""
    with tempfile.TemporaryDirectory(prefix="vezel4-other-filter.") as folder:
        other = Path(folder) / PRODUCT_FILTER
        other.write_text("#!/bin/sh\nexec cat\n")
        cups = PrivateCups(other, keep=False)
        try:
            placed = cups.root / "serverbin/filter" / PRODUCT_FILTER
            problems = [] if not placed.is_symlink() and placed.read_bytes() == other.read_bytes() \
                else [f"{placed} is not a copy of {other}"]
        finally:
            cups.stop()
    done = subprocess.run(["dpkg", "--verify", *PACKAGES], capture_output=True, text=True)
    if done.returncode != 0 or done.stdout:
        problems.append(f"dpkg --verify: {done.stdout}{done.stderr}")
    return problems


def leftovers(files: set[str]) -> list[str]:
    """What `dpkg -L` listed and is still there: only folders that other packages own too may
    be."""
    left = []
    for path in sorted(files - {"/."}):
        if not os.path.lexists(path):
            continue
        owned = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
        if not (os.path.isdir(path) and not os.path.islink(path) and owned.returncode == 0):
            left.append(path)
    return left


def attempt(results: list[tuple[str, list[str]]], name: str, check) -> None:
    """Runs one check; a check that breaks off is a failed check, and the next ones still run."""
    try:
        results.append((name, check()))
    except Exception as error:  # noqa: BLE001 (what broke is the check's result)
        results.append((name, [f"{type(error).__name__}: {error}"
                               + (f"\n{error.stderr}" if getattr(error, "stderr", None) else "")]))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--packages", required=True, type=Path, help="build/packages")
    parser.add_argument("--keep", action="store_true", help="keep the spooler's folder")
    args = parser.parse_args()

    if (status := unavailable()) is not None:
        return status
    debs = [sorted(args.packages.resolve().glob(f"{name}_*.deb")) for name in PACKAGES]
    if any(len(found) != 1 for found in debs):
        print(f"FAIL: not one .deb of each of {PACKAGES} in {args.packages}: {debs}")
        return 1
    already = [p for p in PACKAGES if installed_state(p) != "not-installed"]
    if already:
        # Someone's installation: this test would purge it.
        print(f"FAIL: {already} already installed here; purge them before this test")
        return 1

    started = time.monotonic()
    results: list[tuple[str, list[str]]] = []
    files: set[str] = set()
    try:
        done = apt("install", "--no-install-recommends", *(str(found[0]) for found in debs))
        if done.returncode != 0:
            results.append(("apt-get install", [done.stdout + done.stderr]))
        else:
            for package in PACKAGES:
                files |= set(run("dpkg", "-L", package, text=True).stdout.splitlines())
            attempt(results, "installed layout", lambda: check_layout(files))
            attempt(results, "vezel4-print --help", check_help)
            attempt(results, "vezel4-print --summary and --show in French",
                    check_summary_in_french)
            cups = PrivateCups(None, args.keep)
            try:
                cups.start()
                attempt(results, "lpinfo -m lists the model", lambda: check_model_listed(cups))
                attempt(results, "a secure job through a queue of lpadmin -m",
                        lambda: check_secure_job(cups))
            finally:
                cups.stop()
            attempt(results, "a private cupsd leaves the installed filter alone",
                    check_filter_left_alone)
    finally:
        done = apt("purge", *PACKAGES)
        problems = [] if done.returncode == 0 else [done.stdout + done.stderr]
        problems += [f"{p} is {installed_state(p)}" for p in PACKAGES
                     if installed_state(p) != "not-installed"]
        problems += [f"left after purge: {path}" for path in leftovers(files)]
        if not files:
            problems.append("dpkg -L listed nothing")
        results.append(("apt-get purge leaves nothing", problems))

    failures = sum(not report(name, problems) for name, problems in results)
    print(f"install test: {time.monotonic() - started:.2f} s")
    print(f"{len(results) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
