#!/usr/bin/env python3
"""Jobs printed with vezel4-print through the panels to a private cupsd on a local socket.

Each case runs vezel4-print --queue on a file: queue of the product PPD (with the built filter),
choosing through the panels as a user would, and prints a PostScript job. What the device
receives is compared byte for byte with what the rules give: the PJL envelope and header built
here from the header rules (the password texts from vezel4-codec, which is deterministic), around
the PostScript that pstops makes of the job with the PPD options the case expects (taken from a
reference queue whose filter passes it through).

Usage: dialog_e2e.py --program PATH --filter PATH --ppd PATH --codec PATH --plugins DIR [--keep]
                     [--case NAME ...]
Exit status: 0 every case passed, 1 a case failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import dataclasses
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

from pjl_rules import (JOB_NAME, KEY, enveloped, first_difference, full_user_name, header, nfc,
                       nibble_text, password_bytes, without_final_ctrl_d)
from private_cups import PrivateCups, reference_ppd, report, run, unavailable

JOB = b"".join([
    b"%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n",
    b"%%Page: 1 1\n/Courier findfont 12 scalefont setfont 72 720 moveto (one) show showpage\n",
    b"%%Page: 2 2\n72 720 moveto (two) show showpage\n",
    b"%%EOF\n",
])

HOLD_OFF = [b"@PJL SET HOLD = OFF\n"]
TOKEN_KEY = KEY + "privateToken"


@dataclasses.dataclass
class Case:
    name: str
    title: str
    actions: list[str]
    # The header lines after OVCOE; a callable gets the cipher bytes of the case's passwords.
    mode_lines: object
    # The PPD choices the job must carry (besides the defaults): the reference job's options.
    ppd_options: dict[str, str]
    passwords: list[str] = dataclasses.field(default_factory=list)  # standard input, in order
    # A refused print: the exit status, a text the messages hold, and no job.
    refused: tuple[int, str] | None = None
    # What pstops must have written for the case to prove anything.
    feature: bytes | None = None


def cases() -> list[Case]:
    return [
        Case("secure print", "Quarterly report",
             ["--select", "WaitMode=secure", "--type", "secure-id=1234", "--password", "secure"],
             lambda keys: [b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
                           b'@PJL SET OVJOBID = "1234"\n',
                           b'@PJL SET HOLDKEY = "' + keys[0] + b'"\n'],
             {"WaitMode": "secure"}, passwords=["Pa55word"]),
        Case("store in a document box", "Minutes",
             ["--select", "WaitMode=store", "--type", "box-number=0042", "--type",
              "box-file-name=Board minutes"],
             lambda keys: [b"@PJL SET BOXHOLD = STORE\n", b"@PJL SET BOXNUM = 42\n",
                           b'@PJL SET BOXFILENAME = "Board minutes"\n'],
             {"WaitMode": "store"}),
        # No file name: the box takes the job name, in NFC.
        Case("store and print", "Cafe\u0301 plan",
             ["--select", "WaitMode=storeprint", "--type", "box-number=0042"],
             lambda keys: [b"@PJL SET BOXHOLD = STOREANDPRINT\n", b"@PJL SET BOXNUM = 42\n",
                           b'@PJL SET BOXFILENAME = "' + nfc("Caf\u00e9 plan") + b'"\n'],
             {"WaitMode": "storeprint"}),
        Case("authentication as a private user", "Payroll",
             ["--check", "OVAuthentication", "--user", "private", "--type", "user-name=jdoe",
              "--password", "user"],
             lambda keys: HOLD_OFF + [b"@PJL SET BOXHOLDTYPE = PRIVATE\n",
                                      b'@PJL SET OVUSERNAME = "jdoe"\n',
                                      b'@PJL SET OVUSERKEY = "' + keys[0] + b'"\n'],
             {"OVAuthentication": "True"}, passwords=["user-password-1"]),
        Case("account track", "Budget",
             ["--check", "OVSectionManagement", "--type", "section-name=Sales", "--password",
              "section"],
             lambda keys: HOLD_OFF + [b'@PJL SET OVSECTIONNAME = "Sales"\n',
                                      b'@PJL SET OVSECTIONKEY = "' + keys[0] + b'"\n'],
             {"OVSectionManagement": "True"}, passwords=["acct-42"]),
        # Three holes cannot be punched in A3: the Finishing page moves the choice back to none.
        Case("a finishing option moved by a constraint", "Poster",
             ["--select", "Punch=3Hole", "--paper", "A3"],
             lambda keys: HOLD_OFF, {"PageSize": "A3", "Punch": "None"},
             feature=b"%%BeginFeature: *Punch None"),
        # Secure print without an identifier: the Security check alerts and stops the print.
        Case("a print refused by the Security check", "Refused",
             ["--select", "WaitMode=secure"], lambda keys: [], {},
             refused=(3, "alert: ")),
    ]


def codec_cipher(codec: Path, password: str) -> bytes:
    # The password goes in on standard input, never on a command line.
    text = run(str(codec), "encode-password", input=password + "\n", text=True).stdout.strip()
    return password_bytes(text)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path, help="the built vezel4-print")
    parser.add_argument("--filter", required=True, type=Path, help="the built OVVezel4Filter")
    parser.add_argument("--ppd", required=True, type=Path, help="the product PPD")
    parser.add_argument("--codec", required=True, type=Path, help="the built vezel4-codec")
    parser.add_argument("--plugins", required=True, type=Path, help="the built panel bundles")
    parser.add_argument("--keep", action="store_true", help="keep the spooler's folder")
    parser.add_argument("--case", action="append", help="run only the cases with these names")
    args = parser.parse_args()

    if (status := unavailable()) is not None:
        return status

    selected = [c for c in cases() if not args.case or c.name in args.case]
    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    failures = 0
    try:
        cups.start()
        ppd = args.ppd.resolve()
        ref_ppd = cups.root / "reference.ppd"
        reference_ppd(ppd, ref_ppd)
        env = dict(cups.environment(), VEZEL4_PLUGINS=str(args.plugins.resolve()))
        checks = [(case.name, lambda n, c=case: check(cups, c, n, args, ppd, ref_ppd, env))
                  for case in selected]
        if not args.case:
            checks.append(("the queue's PPD, and what CUPS refuses",
                           lambda n: check_queue(cups, n, args, ppd, env)))
            checks.append(("a secure job on a queue with banner pages",
                           lambda n: check_banner(cups, n, args, ppd, env)))
            checks.append(("a header without a final line end prints as prepared, pstops logs no block line",
                           lambda n: check_unended_headers(cups, n, args, ppd, ref_ppd, env)))
            checks.append(("a document prepared already is refused by both tools",
                           lambda n: check_prepared_again(cups, n, args, ppd, env)))
            checks.append(("a print server that goes away while the job is sent",
                           lambda n: check_server_goes_away(n, args, ppd)))
        for number, (name, run_check) in enumerate(checks, 1):
            if not report(name, run_check(number)):
                failures += 1
    finally:
        cups.stop()
    elapsed = time.monotonic() - started
    print(f"{len(checks) - failures} passed, {failures} failed, {elapsed:.2f} s"
          + (f" (kept {cups.root})" if args.keep else ""))
    return 1 if failures else 0


def check(cups: PrivateCups, case: Case, number: int, args: argparse.Namespace, ppd: Path,
          ref_ppd: Path, env: dict[str, str]) -> list[str]:
    queue = f"dialog{number}"
    document = cups.root / f"{queue}.ps"
    document.write_bytes(JOB)
    output = cups.add_queue(queue, ppd)
    jobs_before = set(cups.jobs())
    done = subprocess.run(
        [str(args.program), "--queue", queue, *case.actions, "--title", case.title, "--print",
         str(document)],
        input="".join(p + "\n" for p in case.passwords), capture_output=True, text=True,
        env=env, timeout=60)
    passwords_leaked = [p for p in case.passwords if p in done.stdout + done.stderr]
    if passwords_leaked:
        return [f"a password appears in the output: {done.stdout + done.stderr!r}"]

    if case.refused:
        status, message = case.refused
        problems = []
        if done.returncode != status or message not in done.stderr:
            problems.append(f"vezel4-print ended {done.returncode}, not {status} with "
                            f"{message!r}: {done.stderr!r}")
        if done.stdout:
            problems.append(f"it wrote {done.stdout!r}")
        if set(cups.jobs()) != jobs_before:
            problems.append(f"a job was queued: {set(cups.jobs()) - jobs_before}")
        return problems

    match = re.fullmatch(rf"request id is {queue}-(\d+) \(1 file\(s\)\)\n", done.stdout)
    if done.returncode != 0 or not match:
        return [f"vezel4-print ended {done.returncode}: {done.stdout!r} {done.stderr!r}"]
    job_id = int(match.group(1))
    return compare_job(cups, case, queue, document, job_id, output, ref_ppd, args.codec)


def compare_job(cups: PrivateCups, case: Case, queue: str, document: Path, job_id: int,
                output: Path, ref_ppd: Path, codec: Path) -> list[str]:
    """What the job `job_id` printed to `output` must be: the device's PJL envelope and header
    for the case around the PostScript pstops makes of `document` with the case's PPD options
    (a reference job through a queue of `ref_ppd`). The problems found; none when it is exact."""
    # The reference job: the same document through pstops with the PPD options the case expects.
    ref_output = cups.add_queue(f"{queue}ref", ref_ppd)
    ref_id = cups.submit(f"{queue}ref", document, case.title, case.ppd_options,
                         raw_postscript=False)
    states = cups.wait_for({job_id, ref_id})
    if any(state != "completed" for state in states.values()):
        return [f"jobs ended {states}", cups.job_log(job_id)]
    pstops = ref_output.read_bytes()
    if case.feature is not None and case.feature not in pstops:
        return [f"pstops wrote no {case.feature!r}: the case would prove nothing"]

    keys = [codec_cipher(codec, p) for p in case.passwords]
    head = header(nfc(case.title), full_user_name(), case.mode_lines(keys))
    expected = enveloped(head, without_final_ctrl_d(pstops))
    actual = output.read_bytes() if output.exists() else b""
    if actual != expected:
        return [first_difference(actual, expected), cups.job_log(job_id)]
    return []


def check_queue(cups: PrivateCups, number: int, args: argparse.Namespace, ppd: Path,
                env: dict[str, str]) -> list[str]:
    """The dialog takes the queue's PPD and name from CUPS; a queue CUPS does not know, and a job
    CUPS refuses, are system failures (status 1) that queue nothing."""
    problems = []
    queue = f"dialog{number}"
    cups.add_queue(queue, ppd)
    document = cups.root / f"{queue}.ps"
    document.write_bytes(JOB)
    program = [str(args.program), "--queue"]
    done = subprocess.run([*program, queue, "--json"], capture_output=True, text=True, env=env,
                          timeout=60)
    state = json.loads(done.stdout) if done.returncode == 0 else {}
    if state.get("queue") != queue or state.get("printer") != queue or \
            [p["bundle"] for p in state.get("panels", [])][:1] != ["SecurityPanel"]:
        problems.append(f"--json of the queue: {done.returncode} {done.stderr!r}")

    jobs_before = set(cups.jobs())
    done = subprocess.run([*program, "no-such-queue", "--show"], capture_output=True, text=True,
                          env=env, timeout=60)
    if done.returncode != 1 or done.stdout or \
            "cannot get the PPD of the queue no-such-queue" not in done.stderr:
        problems.append(f"an unknown queue ended {done.returncode}: {done.stderr!r}")
    run("cupsreject", "-h", cups.server, queue)
    done = subprocess.run([*program, queue, "--print", str(document)], capture_output=True,
                          text=True, env=env, timeout=60)
    if done.returncode != 1 or done.stdout or "CUPS refused the job: " not in done.stderr:
        problems.append(f"a refused job ended {done.returncode}: {done.stdout!r} "
                        f"{done.stderr!r}")
    if set(cups.jobs()) != jobs_before:
        problems.append(f"a job was queued: {set(cups.jobs()) - jobs_before}")
    return problems


def check_banner(cups: PrivateCups, number: int, args: argparse.Namespace, ppd: Path,
                 env: dict[str, str]) -> list[str]:
    """A banner page is a document the spooler makes for the job and filters with the job's
    options, without the private block that brings the job's passwords: it prints held under the
    job's identifier without them, and the job's own document with them; the job completes."""
    queue = f"dialog{number}"
    output = cups.add_queue(queue, ppd)
    cups.set_defaults(queue, {"job-sheets-default": "standard,none"})
    document = cups.root / f"{queue}.ps"
    document.write_bytes(JOB)
    done = subprocess.run(
        [str(args.program), "--queue", queue, "--select", "WaitMode=secure", "--type",
         "secure-id=1234", "--password", "secure", "--print", str(document)],
        input="Pa55word\n", capture_output=True, text=True, env=env, timeout=60)
    match = re.fullmatch(rf"request id is {queue}-(\d+) \(1 file\(s\)\)\n", done.stdout)
    if done.returncode != 0 or not match:
        return [f"vezel4-print ended {done.returncode}: {done.stdout!r} {done.stderr!r}"]
    job_id = int(match.group(1))
    state = cups.wait_for({job_id})[job_id]
    if state != "completed":
        return [f"the job ended {state}", cups.job_log(job_id)]
    printed = output.read_bytes()
    jobs = printed.split(b"\x1b%-12345X@PJL JOB\n")[1:]
    key = b'@PJL SET HOLDKEY = "' + codec_cipher(args.codec, "Pa55word") + b'"\n'
    problems = []
    if len(jobs) != 2:
        return [f"{len(jobs)} PJL jobs reached the printer, not the banner's and the document's"]
    banner, job = jobs
    if b'@PJL SET OVJOBID = "1234"\n' not in banner or b"HOLDKEY" in banner:
        problems.append("the banner page is not held under the identifier without a password")
    if b'@PJL SET OVJOBID = "1234"\n' not in job or key not in job:
        problems.append("the document is not held under the identifier with its password")
    return problems


# Documents that end in their header, without a final line end, and the same documents closed.
UNENDED_HEADERS = [
    (b"%!PS-Adobe-3.0\n%%Title: (t)", b"%!PS-Adobe-3.0\n%%Title: (t)\n%%EndComments\n"),
    (b"%!PS-Adobe-3.0\n%%EndComments", b"%!PS-Adobe-3.0\n%%EndComments\n"),
]
SECURE_ID = "1234"


def prepare(codec: Path, source: Path, target: Path, password: str) -> subprocess.CompletedProcess:
    return subprocess.run([str(codec), "prepare", "--password", "secure", str(source), str(target)],
                          input=password + "\n", capture_output=True, text=True, timeout=60)


def block_lines_logged(log: str) -> list[str]:
    """The lines of a job's log that hold a block line with more than its token (every prepared
    job's log holds pstops's "Before copy_prolog - %%Vezel4Private: begin TOKEN": the token, which
    the job's options show to everyone anyway)."""
    return [line for line in log.splitlines()
            if "%%Vezel4Private: " in line and not re.search(r"%%Vezel4Private: begin [0-9a-f]+$", line)]


def check_unended_headers(cups: PrivateCups, number: int, args: argparse.Namespace, ppd: Path,
                          ref_ppd: Path, env: dict[str, str]) -> list[str]:
    """A document whose last header line has no line end gets it before the block goes in: the
    job prints held under its identifier with its password, exactly as the closed document would,
    by vezel4-print and by vezel4-codec prepare with lp, and pstops (cupsd logs at debug level)
    writes no block line into the log, no password text."""
    problems = []
    key = b'@PJL SET HOLDKEY = "' + codec_cipher(args.codec, "Pa55word") + b'"\n'
    mode_lines = [b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
                  f'@PJL SET OVJOBID = "{SECURE_ID}"\n'.encode(), key]
    for index, (unended, closed) in enumerate(UNENDED_HEADERS):
        document = cups.root / f"unended{number}-{index}.ps"
        document.write_bytes(unended)
        reference = cups.root / f"closed{number}-{index}.ps"
        reference.write_bytes(closed)
        for road in ["vezel4-print", "prepare"]:
            queue = f"dialog{number}{road[0]}{index}"
            output = cups.add_queue(queue, ppd)
            if road == "vezel4-print":
                done = subprocess.run(
                    [str(args.program), "--queue", queue, "--select", "WaitMode=secure", "--type",
                     f"secure-id={SECURE_ID}", "--password", "secure", "--title", "Unended", "--print",
                     str(document)], input="Pa55word\n", capture_output=True, text=True, env=env, timeout=60)
                match = re.fullmatch(rf"request id is {queue}-(\d+) \(1 file\(s\)\)\n", done.stdout)
                if done.returncode != 0 or not match:
                    problems.append(f"{road} {unended!r}: ended {done.returncode}: {done.stderr!r}")
                    continue
                job_id = int(match.group(1))
            else:
                prepared = cups.root / f"prepared{number}-{index}.ps"
                done = prepare(args.codec, document, prepared, "Pa55word")
                if done.returncode != 0:
                    problems.append(f"{road} {unended!r}: ended {done.returncode}: {done.stderr!r}")
                    continue
                job_id = cups.submit(queue, prepared, "Unended", {
                    "WaitMode": "secure", KEY + "secureName": nibble_text(SECURE_ID),
                    TOKEN_KEY: done.stdout.strip().split("=", 1)[1],
                    JOB_NAME: "Unended"}, raw_postscript=False)
            ref_output = cups.add_queue(f"{queue}ref", ref_ppd)
            ref_id = cups.submit(f"{queue}ref", reference, "Unended", {"WaitMode": "secure"}, raw_postscript=False)
            states = cups.wait_for({job_id, ref_id})
            if states[job_id] != "completed":
                problems.append(f"{road} {unended!r}: the job ended {states[job_id]}: {cups.job_log(job_id)}")
                continue
            expected = enveloped(header(b"Unended", full_user_name(), mode_lines),
                                 without_final_ctrl_d(ref_output.read_bytes()))
            actual = output.read_bytes()
            if actual != expected:
                problems.append(f"{road} {unended!r}: " + first_difference(actual, expected))
            if logged := block_lines_logged(cups.job_log(job_id)):
                problems.append(f"{road} {unended!r}: the log holds block lines: " + "\n".join(logged))
    return problems


def check_prepared_again(cups: PrivateCups, number: int, args: argparse.Namespace, ppd: Path,
                         env: dict[str, str]) -> list[str]:
    """A document that already carries a private block is refused by vezel4-print (status 1) and
    by vezel4-codec prepare (status 2, nothing written), with the same message; no job is
    queued."""
    problems = []
    queue = f"dialog{number}"
    cups.add_queue(queue, ppd)
    source = cups.root / f"{queue}.ps"
    source.write_bytes(JOB)
    once = cups.root / f"{queue}-once.ps"
    if (done := prepare(args.codec, source, once, "first")).returncode != 0:
        return [f"the first prepare ended {done.returncode}: {done.stderr!r}"]
    message = (f"{once} already carries a private block (a line beginning \"%%Vezel4Private:\" within "
               f"its first 65536 bytes): use the document it was prepared from\n")
    twice = cups.root / f"{queue}-twice.ps"
    done = prepare(args.codec, once, twice, "second")
    if done.returncode != 2 or done.stderr != "vezel4-codec: prepare: " + message or twice.exists():
        problems.append(f"prepare of a prepared document ended {done.returncode}: {done.stderr!r}")
    jobs_before = set(cups.jobs())
    done = subprocess.run(
        [str(args.program), "--queue", queue, "--select", "WaitMode=secure", "--type", f"secure-id={SECURE_ID}",
         "--password", "secure", "--print", str(once)],
        input="second\n", capture_output=True, text=True, env=env, timeout=60)
    if done.returncode != 1 or done.stdout or done.stderr != "vezel4-print: " + message:
        problems.append(f"vezel4-print of a prepared document ended {done.returncode}: {done.stderr!r}")
    if set(cups.jobs()) != jobs_before:
        problems.append(f"a job was queued: {set(cups.jobs()) - jobs_before}")
    return problems


def check_server_goes_away(number: int, args: argparse.Namespace, ppd: Path) -> list[str]:
    """A print server that goes away while vezel4-print sends the document (a spooler of its
    own, stopped with SIGKILL once it has the job and part of the document, which comes from a
    FIFO) is named with the reason, status 1."""
    cups = PrivateCups(args.filter.resolve(), args.keep)
    fifo = cups.root / "document.fifo"
    os.mkfifo(fifo)
    try:
        cups.start()
        queue = f"dialog{number}"
        cups.add_queue(queue, ppd)
        env = dict(cups.environment(), VEZEL4_PLUGINS=str(args.plugins.resolve()))
        sender = subprocess.Popen([str(args.program), "--queue", queue, "--print", str(fifo)], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            with open(fifo, "wb") as writer:  # opens once vezel4-print reads it
                writer.write(JOB[:JOB.index(b"%%Page: 1")] + b"% filler\n" * 20_000)
                writer.flush()
                deadline = time.monotonic() + 30
                while not cups.jobs() and time.monotonic() < deadline:
                    time.sleep(0.05)
                if not cups.jobs():
                    return ["the spooler never had the job"]
                cups.process.kill()  # the pid it was started with
                cups.process.wait()
                try:
                    for _ in range(50):
                        writer.write(b"% filler\n" * 20_000)
                except BrokenPipeError:
                    pass  # vezel4-print stopped reading: the server is gone
        except BrokenPipeError:
            pass
        out, err = sender.communicate(timeout=60)
    finally:
        cups.stop()
    wanted = (f"vezel4-print: the print server {cups.server} went away while the job was sent: "
              f"Connection refused\n")
    if sender.returncode != 1 or out or err.decode() != wanted:
        return [f"vezel4-print ended {sender.returncode}: {out!r} {err!r}, not {wanted!r}"]
    return []


if __name__ == "__main__":
    sys.exit(main())
