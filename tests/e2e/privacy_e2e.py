#!/usr/bin/env python3
"""A job's passwords stay with its owner: what another user learns of them through a private
cupsd on a local socket with the stock job policy.

Root prints jobs of every password kind with vezel4-print (the command line, the demo's road, a
PDF document) and through vezel4-codec prepare and lp, each to a queue whose backend holds it while
it filters. Meanwhile the unprivileged OTHER_USER reads everything the spooler tells it of jobs
(Get-Jobs and Get-Job-Attributes with every attribute, lpstat, lpq, the notifications of a
subscription made beforehand, the documents), as itself and under root's name, and samples the command lines and environments of
the processes; none may hold a password in any of its forms, and neither may cupsd's debug log.
Then the printer must still receive the right HOLDKEY, OVUSERKEY and OVSECTIONKEY; every job
attribute must keep to its IPP syntax; and blocks forged or replayed by OTHER_USER must give no
password line of root's.

Usage: privacy_e2e.py --program PATH --filter PATH --ppd PATH --codec PATH --plugins DIR [--keep]
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import os
import pwd
import re
import subprocess
import sys
import time
from pathlib import Path

from demo_road import demo_command
from pjl_rules import KEY, nibble_text, password_bytes
from privacy import HELD_JOB, OtherUser, Secrets, check_held_jobs, check_log, ipptool_as_root
from private_cups import (OTHER_USER, PrivateCups, as_other_user, finish, parse_paths, run,
                          unavailable)

TOKEN_KEY = KEY + "privateToken"
PASSWORDS = {"secure": "Se1cure8", "user": "user-password-1", "section": "acct-42",
             "demo": "demopass", "pdf": "pdf-pass", "codec": "lp-road1"}

def pdf_document() -> bytes:
    """A one-page PDF with a line of text."""
    stream = b"BT /F1 24 Tf 72 720 Td (Private PDF) Tj ET"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream),
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def private_block(token: str, values: dict[str, str]) -> bytes:
    """A private block as the filter reads one after the header comments
    (codec/private_values.h)."""
    lines = [f"begin {token}"] + [f"{key}={value}" for key, value in values.items()] + ["end"]
    return "".join(f"%%Vezel4Private: {line}\n" for line in lines).encode()


def password_line(prefix: bytes, cipher: bytes) -> bytes:
    return prefix + b'"' + cipher + b'"\n'


class Run:
    def __init__(self, args: argparse.Namespace, cups: PrivateCups):
        self.args = args
        self.cups = cups
        self.ppd = args.ppd.resolve()
        self.env = dict(cups.environment(), VEZEL4_PLUGINS=str(args.plugins.resolve()))
        self.problems: list[str] = []
        self.secrets = Secrets()
        self.ciphers = {kind: self.secrets.add(args.codec, password)
                        for kind, password in PASSWORDS.items()}
        self.outputs: dict[str, Path] = {}
        self.jobs: dict[str, int] = {}

    def fail(self, problem: str) -> None:
        self.problems.append(problem)

    def document(self, name: str, data: bytes) -> Path:
        path = self.cups.root / name
        path.write_bytes(data)
        return path

    def print_with_dialog(self, queue: str, actions: list[str], passwords: list[str],
                          document: Path, command: list[str] | None = None) -> None:
        """vezel4-print to a new gated queue; the job is remembered under the queue's name."""
        self.outputs[queue] = self.cups.add_queue(queue, self.ppd, gated=True)
        command = command or [str(self.args.program), "--queue", queue, *actions, "--print",
                              str(document)]
        done = subprocess.run(command, input="".join(p + "\n" for p in passwords),
                              capture_output=True, text=True, env=self.env, timeout=60)
        match = re.search(rf"request id is {queue}-(\d+) \(1 file\(s\)\)", done.stdout)
        if done.returncode != 0 or not match:
            self.fail(f"{queue}: vezel4-print ended {done.returncode}: {done.stdout!r} {done.stderr!r}")
            return
        self.jobs[queue] = int(match.group(1))

    def print_with_lp(self, queue: str) -> None:
        """The lp road: vezel4-codec prepare, then lp with the token option."""
        self.outputs[queue] = self.cups.add_queue(queue, self.ppd, gated=True)
        prepared = self.cups.root / "lp-road.ps"
        done = subprocess.run([str(self.args.codec), "prepare", "--password", "secure",
                               str(self.document("lp-source.ps", HELD_JOB)), str(prepared)],
                              input=PASSWORDS["codec"] + "\n", capture_output=True, text=True)
        if done.returncode != 0 or not done.stdout.startswith(TOKEN_KEY + "="):
            self.fail(f"vezel4-codec prepare ended {done.returncode}: {done.stderr!r}")
            return
        self.jobs[queue] = self.cups.submit(queue, prepared, "lp road", {
            "WaitMode": "secure", KEY + "secureName": nibble_text("5678"),
            TOKEN_KEY: done.stdout.strip().split("=", 1)[1]}, raw_postscript=False)

    def submit_all(self) -> None:
        big = self.document("big.ps", HELD_JOB)
        p = PASSWORDS
        self.print_with_dialog("secure", ["--select", "WaitMode=secure", "--type", "secure-id=1234",
                                          "--password", "secure"], [p["secure"]], big)
        self.print_with_dialog("user", ["--check", "OVAuthentication", "--user", "private",
                                        "--type", "user-name=jdoe", "--password", "user"],
                               [p["user"]], big)
        self.print_with_dialog("section", ["--check", "OVSectionManagement", "--type",
                                           "section-name=Sales", "--password", "section"],
                               [p["section"]], big)
        self.print_with_dialog("demo", [], [p["demo"]], big,  # the demo's own document
                               command=demo_command(self.args.program, "demo", "1234"))
        self.print_with_dialog("pdf", ["--select", "WaitMode=secure", "--type", "secure-id=4321",
                                       "--password", "secure"], [p["pdf"]],
                               self.document("private.pdf", pdf_document()))
        self.print_with_lp("codec")

    def watch(self, other: OtherUser, spoofer: OtherUser) -> None:
        """OTHER_USER looks while the jobs are held, those with large documents filtering, as
        itself and under root's name, which the stock policy takes as the owner's for every read
        of a job but the document's."""
        problems, seen = check_held_jobs(self.cups, other, self.secrets, self.jobs,
                                         {"secure", "user", "section", "codec"})
        self.problems += problems
        spoofed = spoofer.look(set(self.jobs.values()), sampling_rounds=0)
        owner_only = rb"job-originating-user-name \(nameWithoutLanguage\) = root\n"
        first = f"Get-Job-Attributes {min(self.jobs.values())}"
        if not re.search(owner_only, spoofed.answers[first]) or re.search(owner_only, seen.answers[first]):
            self.fail("the spooler did not take root's name from OTHER_USER: the check proves nothing")
        self.problems += [f"under root's name, {OTHER_USER} got the document of job {job}"
                          for job in self.jobs.values()
                          if b"successful-ok" in spoofed.answers[f"CUPS-Get-Document {job}"]]
        self.problems += self.secrets.found_in({f"under root's name, {where}": answer
                                                for where, answer in spoofed.answers.items()})
        tokens = [re.search(rb"privateToken \(nameWithoutLanguage\) = ([0-9a-f]{32})",
                            seen.answers[f"Get-Job-Attributes {job}"]) for job in self.jobs.values()]
        if not all(tokens):
            self.fail(f"a job of a password shows no token to {OTHER_USER}")
        self.forged_token = tokens[0].group(1).decode() if tokens and tokens[0] else "0" * 32

    def check_printed(self) -> None:
        """The printer receives each password line as the panels made it."""
        states = self.cups.wait_for(set(self.jobs.values()))
        expected = {
            "secure": [password_line(b"@PJL SET HOLDKEY = ", self.ciphers["secure"])],
            "user": [password_line(b"@PJL SET OVUSERKEY = ", self.ciphers["user"])],
            "section": [password_line(b"@PJL SET OVSECTIONKEY = ", self.ciphers["section"])],
            "demo": [password_line(b"@PJL SET HOLDKEY = ", self.ciphers["demo"]),
                     b'@PJL SET OVJOBID = "1234"\n'],
            "pdf": [password_line(b"@PJL SET HOLDKEY = ", self.ciphers["pdf"]),
                    b"%Produced by poppler pdftops"],
            "codec": [password_line(b"@PJL SET HOLDKEY = ", self.ciphers["codec"]),
                      b'@PJL SET OVJOBID = "5678"\n'],
        }
        for queue, job in self.jobs.items():
            data = self.outputs[queue].read_bytes() if self.outputs[queue].exists() else b""
            if states[job] != "completed":
                self.fail(f"the {queue} job ended {states[job]}: {self.cups.job_log(job)}")
            for line in expected[queue]:
                if line not in data:
                    self.fail(f"the {queue} job reached the printer without {line[:40]!r}")
            if b"Vezel4Private" in data:
                self.fail(f"the {queue} job's private block reached the printer")

    def check_syntax(self) -> None:
        """Every attribute of every job keeps to its IPP syntax, a title longer than a name
        included (ipptool checks each value it receives); a title longer than any IPP string is
        refused before a job is made."""
        title = "T" * 200 + "\u00e9" * 60  # 320 bytes
        output = self.cups.add_queue("title", self.ppd)
        done = subprocess.run([str(self.args.program), "--queue", "title", "--title", title,
                               "--print", str(self.document("small.ps", HELD_JOB[:200]))],
                              capture_output=True, text=True, env=self.env, timeout=60)
        match = re.search(r"request id is title-(\d+) ", done.stdout)
        if not match:
            self.fail(f"the long title's job: {done.returncode} {done.stderr!r}")
            return
        job = int(match.group(1))
        self.cups.wait_for({job})
        if f'@PJL SET JOBNAME = "{title}"\n'.encode() not in output.read_bytes():
            self.fail("the long title did not reach the header whole")
        jobs_before = set(self.cups.jobs())
        refused = subprocess.run([str(self.args.program), "--queue", "title", "--title", "T" * 1024,
                                  "--print", str(self.cups.root / "small.ps")],
                                 capture_output=True, text=True, env=self.env, timeout=60)
        if refused.returncode != 1 or "is 1024 bytes long, more than the 1023" not in refused.stderr \
                or set(self.cups.jobs()) != jobs_before:
            self.fail(f"a title longer than an IPP text: {refused.returncode} {refused.stderr!r}")
        test = self.cups.root / "other-user/job.test"
        for queue, job_id in [*self.jobs.items(), ("title", job)]:
            answer = ipptool_as_root(self.cups, test, claim="root", job_id=str(job_id))
            if answer.returncode != 0 or "Bad " in answer.stdout:
                self.fail(f"the {queue} job's attributes break their syntax: "
                          + "\n".join(l for l in answer.stdout.splitlines() if "Bad" in l or "FAIL" in l))
            if queue == "title" and not re.search(
                    r"com.apple.print.JobInfo.PMJobName \(textWithoutLanguage\) = T{200}",
                    answer.stdout):
                self.fail("the long job name did not go as a text: " + answer.stdout[-2000:])

    def check_forgeries(self) -> None:
        """OTHER_USER prints blocks under root's token, with and without it as its job's token;
        the printer never gets a password line of root's."""
        other = pwd.getpwnam(OTHER_USER)
        folder = self.cups.root / "forgeries"
        folder.mkdir()
        os.chown(folder, other.pw_uid, other.pw_gid)
        own_text = run(str(self.args.codec), "encode-password", input="forger99\n",
                       text=True).stdout.strip()
        own_cipher = password_bytes(own_text)
        token = self.forged_token
        secure = {"WaitMode": "secure", KEY + "secureName": nibble_text("1234")}
        cases = [
            ("a block under root's token, the job without one",
             private_block(token, {KEY + "secureKey": own_text}), secure, "completed", False),
            ("root's token as the job's, no block", b"", dict(secure, **{TOKEN_KEY: token}),
             "processing-stopped", False),
            ("root's token as the job's, the block its own",
             private_block(token, {KEY + "secureKey": own_text}), dict(secure, **{TOKEN_KEY: token}),
             "completed", True),
        ]
        for number, (what, block, options, state, own_line) in enumerate(cases):
            queue = f"forged{number}"
            output = self.cups.add_queue(queue, self.ppd)
            path = folder / f"{queue}.ps"
            header = HELD_JOB.index(b"%%EndComments\n") + len(b"%%EndComments\n")
            path.write_bytes(HELD_JOB[:header] + block + HELD_JOB[header:400])
            os.chown(path, other.pw_uid, other.pw_gid)
            args = ["lp", "-d", queue] + [a for k, v in options.items() for a in ("-o", f"{k}={v}")]
            done = as_other_user(*args, str(path), env=dict(os.environ, CUPS_SERVER=self.cups.server),
                                 text=True, timeout=30)
            match = re.search(rf"{queue}-(\d+)", done.stdout)
            if not match:
                self.fail(f"{what}: lp as {OTHER_USER} ended {done.returncode}: {done.stderr!r}")
                continue
            job = int(match.group(1))
            ended = self.cups.wait_for({job})[job]
            data = output.read_bytes() if output.exists() else b""
            if ended != state:
                self.fail(f"{what}: the job ended {ended}, not {state}")
            has_own = password_line(b"@PJL SET HOLDKEY = ", own_cipher) in data
            if has_own != own_line or (not own_line and b"HOLDKEY" in data):
                self.fail(f"{what}: the printer got {'no' if own_line else 'a'} password line")
            self.problems += [f"{what}: {problem}"
                              for problem in self.secrets.found_in({"the printer's data": data})]

    def check_refusals(self) -> None:
        """A document that cannot carry the passwords privately is not printed at all."""
        jobs_before = set(self.cups.jobs())
        done = subprocess.run([str(self.args.program), "--queue", "secure", "--select",
                               "WaitMode=secure", "--type", "secure-id=1234", "--password",
                               "secure", "--print", str(self.document("notes.txt", b"plain text\n"))],
                              input=PASSWORDS["secure"] + "\n", capture_output=True, text=True,
                              env=self.env, timeout=60)
        if done.returncode != 1 or "is neither PostScript nor PDF" not in done.stderr \
                or PASSWORDS["secure"] in done.stderr:
            self.fail(f"a text document with a password: {done.returncode} {done.stderr!r}")
        if set(self.cups.jobs()) != jobs_before:
            self.fail("a text document with a password was queued")


def main() -> int:
    args = parse_paths(__doc__.splitlines()[0], [
        ("program", "the built vezel4-print"), ("filter", "the built OVVezel4Filter"),
        ("ppd", "the product PPD"), ("codec", "the built vezel4-codec"),
        ("plugins", "the built panel bundles")])
    if (status := unavailable()) is not None:
        return status

    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    try:
        cups.start()
        other = OtherUser(cups)
        spoofer = OtherUser(cups, claim="root")
        check = Run(args, cups)
        check.submit_all()
        try:
            check.watch(other, spoofer)
        finally:
            for output in check.outputs.values():
                cups.open_gate(output)
        check.check_printed()
        check.problems += check_log(cups, check.secrets)
        check.check_syntax()
        check.check_forgeries()
        check.check_refusals()
    finally:
        cups.stop()
    return finish(f"passwords stay with their owner ({len(check.jobs)} jobs held and watched)",
                  check.problems, started, cups)


if __name__ == "__main__":
    sys.exit(main())
