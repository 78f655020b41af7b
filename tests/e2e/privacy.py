"""What another user can learn of a job's passwords: everything the spooler answers them about
jobs, and the command lines and environments of the processes while the jobs filter.

    secrets = Secrets()
    secrets.add(codec, "Pa55word")                   # every form the password takes on the way
    watcher = OtherUser(cups)                        # subscribes to every event first
    spoofer = OtherUser(cups, claim="root")          # the same user, under root's name
    ...                                              # jobs submitted to gated queues
    seen = watcher.look(job_ids)                     # as OTHER_USER, while the jobs are held
    problems = secrets.found_in(seen.everything())   # none when nothing leaked
"""

from __future__ import annotations

import base64
import dataclasses
import os
import re
import subprocess
import time
from pathlib import Path

from pjl_rules import password_bytes
from private_cups import OTHER_USER, PrivateCups, as_other_user, run

PYTHON = "/usr/bin/python3"  # the system's: another user cannot enter root's home

# A job large enough that the filters of a held job wait on their full pipes while they are
# sampled.
HELD_JOB = b"".join([b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"]
                    + [b"%% filler line to keep the filters of a held job busy %06d\n" % i
                       for i in range(20000)]
                    + [b"showpage\n%%EOF\n"])

# The name the request claims ($claim: ipptool's own $user, the caller's login, wins over a -d).
OPERATION_ATTRIBUTES = """\
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $claim
"""
TESTS = {
    "subscribe": """{
  OPERATION Create-Printer-Subscriptions
""" + OPERATION_ATTRIBUTES + """\
  GROUP subscription-attributes-tag
  ATTR keyword notify-pull-method ippget
  ATTR keyword notify-events all
  ATTR integer notify-lease-duration 600
  STATUS successful-ok
  DISPLAY notify-subscription-id
}
""",
    "notifications": """{
  OPERATION Get-Notifications
""" + OPERATION_ATTRIBUTES + """\
  ATTR integer notify-subscription-ids $subscription
  ATTR integer notify-sequence-numbers 1
  ATTR boolean notify-wait false
  STATUS successful-ok
}
""",
    "jobs": """{
  OPERATION Get-Jobs
""" + OPERATION_ATTRIBUTES + """\
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes all
  STATUS successful-ok
}
""",
    "job": """{
  OPERATION Get-Job-Attributes
""" + OPERATION_ATTRIBUTES + """\
  ATTR integer job-id $job_id
  ATTR keyword requested-attributes all
  STATUS successful-ok
}
""",
    "document": """{
  OPERATION CUPS-Get-Document
""" + OPERATION_ATTRIBUTES + """\
  ATTR integer job-id $job_id
  ATTR integer document-number 1
}
""",
}

# Reads every process's command line and environment that this user may read, `rounds` times,
# and writes each different one once: its kind, a blank, its bytes with NUL as \x01, a NUL.
SAMPLER = r"""
import os, sys
seen = set()
for _ in range(int(sys.argv[1])):
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        for kind in ("cmdline", "environ"):
            try:
                with open(f"/proc/{pid}/{kind}", "rb") as f:
                    seen.add((kind, f.read()))
            except OSError:
                pass
out = sys.stdout.buffer
for kind, data in sorted(seen):
    out.write(kind.encode() + b" " + data.replace(b"\0", b"\x01") + b"\0")
"""


@dataclasses.dataclass
class Seen:
    """What the other user got: each answer by what was asked, and the processes sampled."""
    answers: dict[str, bytes] = dataclasses.field(default_factory=dict)
    processes: list[tuple[str, list[bytes]]] = dataclasses.field(default_factory=list)

    def everything(self) -> dict[str, bytes]:
        found = dict(self.answers)
        for number, (kind, fields) in enumerate(self.processes):
            found[f"process {number} {kind}"] = b"\0".join(fields)
        return found

    def command_lines(self, argv0: str, job_id: int) -> list[list[bytes]]:
        """The command lines of the job's filters (argv[0] the queue, argv[1] the job)."""
        return [fields for kind, fields in self.processes
                if kind == "cmdline" and fields[:2] == [argv0.encode(), str(job_id).encode()]]


class OtherUser:
    """OTHER_USER on the spooler, its requests sent under the name `claim` (requesting-user-name,
    which any client may set as it likes): subscribed to every event from the start."""

    def __init__(self, cups: PrivateCups, claim: str = OTHER_USER):
        self.cups = cups
        self.claim = claim
        folder = cups.root / ("other-user" if claim == OTHER_USER else f"other-user-as-{claim}")
        folder.mkdir(exist_ok=True)
        for name, text in TESTS.items():
            (folder / f"{name}.test").write_text(text)
        self.folder = folder
        answer = self.ipp("subscribe")
        match = re.search(rb"notify-subscription-id \(integer\) = (\d+)", answer)
        if not match:
            raise RuntimeError(f"{OTHER_USER} could not subscribe: {answer!r}")
        self.subscription = match.group(1).decode()

    def ipp(self, test: str, uri: str | None = None, **variables: str) -> bytes:
        defines = [arg for key, value in dict(claim=self.claim, **variables).items()
                   for arg in ("-d", f"{key}={value}")]
        done = as_other_user("ipptool", "-tv", *defines, uri or self.cups.uri(),
                             str(self.folder / f"{test}.test"), timeout=30)
        return done.stdout + done.stderr

    def look(self, job_ids: set[int], sampling_rounds: int = 20) -> Seen:
        """Every read of jobs the spooler offers OTHER_USER, and the processes sampled (none with
        no rounds)."""
        seen = Seen()
        if sampling_rounds:
            sampled = as_other_user(PYTHON, "-c", SAMPLER, str(sampling_rounds), timeout=60)
            for entry in sampled.stdout.split(b"\0"):
                if entry:
                    kind, _, data = entry.partition(b" ")
                    seen.processes.append((kind.decode(), data.split(b"\x01")))
        seen.answers["Get-Jobs"] = self.ipp("jobs")
        seen.answers["Get-Notifications"] = self.ipp("notifications", subscription=self.subscription)
        for job_id in sorted(job_ids):
            seen.answers[f"Get-Job-Attributes {job_id}"] = self.ipp("job", job_id=str(job_id))
            seen.answers[f"CUPS-Get-Document {job_id}"] = self.ipp("document", job_id=str(job_id))
        env = dict(os.environ, CUPS_SERVER=self.cups.server)
        for command in (["lpstat", "-U", self.claim, "-l", "-o"],
                        ["lpstat", "-U", self.claim, "-W", "all", "-l", "-o"]):
            done = as_other_user(*command, env=env, timeout=30)
            seen.answers[" ".join(command)] = done.stdout + done.stderr
        return seen


class Secrets:
    """Every form a password takes from the terminal to the printer."""

    def __init__(self) -> None:
        self.forms: dict[bytes, str] = {}

    def add(self, codec: Path, password: str) -> bytes:
        """Adds the forms of `password` and returns its cipher bytes."""
        text = run(str(codec), "encode-password", input=password + "\n", text=True).stdout.strip()
        cipher = password_bytes(text)
        nibbles = bytes.fromhex(text)
        forms = {
            "the password": password.encode(),
            "its password text": text.encode(),
            "its password text in capitals": text.upper().encode(),
            "its nibble text (the hex layer decoded)": nibbles,
            "the cipher bytes": cipher,
            "the cipher bytes as hex": cipher.hex().encode(),
            "the cipher bytes as HEX": cipher.hex().upper().encode(),
            "the cipher bytes as base64": base64.b64encode(cipher),
            "the cipher bytes as escapes": "".join(f"\\x{b:02x}" for b in cipher).encode(),
            "the cipher bytes as octal escapes": "".join(f"\\{b:03o}" for b in cipher).encode(),
        }
        for what, form in list(forms.items()):
            if len(form) > 24:  # a value cut short somewhere still betrays it
                forms[what + " (its first 24 bytes)"] = form[:24]
        for what, form in forms.items():
            self.forms[form] = f"{what} of {password!r}"
        return cipher

    def found_in(self, places: dict[str, bytes]) -> list[str]:
        return [f"{where} holds {what}" for where, data in places.items()
                for form, what in self.forms.items() if form in data]


def check_held_jobs(cups: PrivateCups, other: OtherUser, secrets: Secrets, jobs: dict[str, int],
                    busy: set[str]) -> tuple[list[str], Seen]:
    """What OTHER_USER learns of `jobs` (job ids by queue) while their gated queues hold them:
    the problems found, and all it saw. The jobs of the `busy` queues (of HELD_JOB) are looked
    at once their filters run, and must be seen in the process list."""
    filter_program = cups.root / "serverbin/filter/OVVezel4Filter"
    busy_ids = {jobs[queue] for queue in busy if queue in jobs}
    wait_until(lambda: busy_ids <= filters_running(filter_program), 30,
               f"the filters of jobs {sorted(busy_ids)} running")
    seen = other.look(set(jobs.values()))
    problems = [f"{OTHER_USER} saw not both filters of the {queue} job: the sampling proves nothing"
                for queue in busy if queue in jobs and len(seen.command_lines(queue, jobs[queue])) < 2]
    problems += [f"{OTHER_USER} got the document of job {job}" for job in jobs.values()
                 if b"successful-ok" in seen.answers[f"CUPS-Get-Document {job}"]]
    return problems + secrets.found_in(seen.everything()), seen


def check_log(cups: PrivateCups, secrets: Secrets) -> list[str]:
    """cupsd's log at debug level holds every filter's command line: no password may be there."""
    log = (cups.root / "log/error_log").read_bytes()
    if b"argv[5]=" not in log:
        return ["cupsd logged no filter command line: the check proves nothing"]
    return secrets.found_in({"cupsd's debug log": log})


def wait_until(condition, timeout: float, what: str) -> None:
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"not within {timeout} s: {what}")
        time.sleep(0.02)


def filters_running(program: Path) -> set[int]:
    """The job ids of the running processes of `program` (a filter: argv[1] is its job)."""
    jobs = set()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{pid}/exe") != str(program):
                continue
            fields = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if len(fields) > 1 and fields[1].isdigit():
            jobs.add(int(fields[1]))
    return jobs


def ipptool_as_root(cups: PrivateCups, test: Path, **variables: str) -> subprocess.CompletedProcess:
    defines = [arg for key, value in variables.items() for arg in ("-d", f"{key}={value}")]
    return subprocess.run(["ipptool", "-tv", *defines, cups.uri(), str(test)],
                          capture_output=True, text=True, timeout=30)
