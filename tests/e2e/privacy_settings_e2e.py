#!/usr/bin/env python3
"""What an administrator's setting really keeps from other users of the passwords that travel as
job options: the typed Security options of a PPD-driven print dialog (OVSecurePassword, as GTK's
dialog sends it) and a PIN (job-password).

Root prints one job of each to a private cupsd on a local socket, to queues whose backend holds
them while they filter; the unprivileged OTHER_USER reads the jobs over IPP as itself and under
root's name (requesting-user-name root, which any client may send), while they are held and once
they are history, and samples the command lines of the processes it can see. Each setting is
checked against what the privacy documentation says of it:

- the stock policy: OTHER_USER reads OVSecurePassword under either name, and the PIN and the
  password on the filters' command lines; the PIN reaches no IPP answer;
- JobPrivateValues naming the options, alone: hidden from OTHER_USER, shown under root's name;
- the stock cupsd.conf's <Policy authenticated>, and the recommended <Limit> alone: shown under
  either name;
- the policy the documentation recommends (its JobPrivateValues line and its <Limit> of the
  job-reading operations): no password in any IPP answer under either name, the owner still reads
  his own job's options, OTHER_USER's lpstat still lists the jobs; the command lines still hold
  them;
- /proc mounted with hidepid=invisible (in a mount and PID namespace of the test's own, never the
  machine's /proc): OTHER_USER sees no process of the jobs; the jobs print.

Usage: privacy_settings_e2e.py --filter PATH --ppd PATH --codec PATH --advice PATH [--keep]
       (--advice: the privacy documentation, whose recommended cupsd.conf lines are used)
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import dataclasses
import re
import subprocess
import sys
import textwrap
import time
from pathlib import Path
from typing import Callable

from privacy import HELD_JOB, OtherUser, Secrets, Seen, filters_running, wait_until
from private_cups import (OTHER_USER, STOCK_CUPSD_CONF, PrivateCups, parse_paths, report,
                          stock_policy, unavailable)

TYPED_PASSWORD = "Gk7pw#31"
PIN = "Zq7Pin42"
ROADS = {
    "typed": {"WaitMode": "secure", "OVSecureID": "Custom.7391",
              "OVSecurePassword": f"Custom.{TYPED_PASSWORD}"},
    "pin": {"job-password": PIN},
}
HIDEPID_MOUNT = "mount -t proc -o hidepid=invisible proc /proc"


def recommended_lines(advice: Path) -> list[str]:
    """The cupsd.conf lines the documentation recommends: its indented block that starts with a
    JobPrivateValues line and holds a <Limit>."""
    blocks = re.findall(r"(?:^    .*\n)+", advice.read_text(), re.M)
    for block in blocks:
        lines = textwrap.dedent(block).splitlines()
        if lines[0].startswith("JobPrivateValues ") and any(l.startswith("<Limit ") for l in lines):
            return lines
    raise RuntimeError(f"{advice} recommends no JobPrivateValues line with a <Limit>")


def stock(policy: str, _: list[str]) -> str:
    return policy


def private_values_only(policy: str, recommended: list[str]) -> str:
    return policy.replace("  JobPrivateValues default\n", f"  {recommended[0]}\n")


def authentication_only(policy: str, recommended: list[str]) -> str:
    limit = "".join(f"  {line}\n" for line in recommended[1:])
    return policy.replace("  <Limit All>\n", limit + "  <Limit All>\n")


def authenticated_policy(_: str, __: list[str]) -> str:
    """The stock cupsd.conf's own <Policy authenticated>, as the default policy."""
    match = re.search(r"^<Policy authenticated>$.*?^</Policy>$\n", STOCK_CUPSD_CONF.read_text(),
                      re.S | re.M)
    if not match:
        raise RuntimeError(f"{STOCK_CUPSD_CONF} has no <Policy authenticated>")
    return match.group(0).replace("<Policy authenticated>", "<Policy default>")


def recommended_policy(policy: str, recommended: list[str]) -> str:
    """The recommended JobPrivateValues line in place of the stock one, its <Limit> before the
    policy's last one (<Limit All>), as the documentation tells an administrator to put them."""
    return authentication_only(private_values_only(policy, recommended), recommended)


@dataclasses.dataclass
class Setting:
    name: str
    policy: Callable[[str, list[str]], str]  # (stock policy, recommended lines) -> the policy
    hidepid: bool
    others_read: bool       # OTHER_USER as itself reads OVSecurePassword over IPP
    spoofed_read: bool      # and under root's name
    command_lines: bool     # OTHER_USER sees the filters' command lines


SETTINGS = [
    Setting("the stock policy", stock, False, True, True, True),
    Setting("JobPrivateValues alone", private_values_only, False, False, True, True),
    Setting("the stock authenticated policy", authenticated_policy, False, True, True, True),
    Setting("authentication for the job reads alone", authentication_only, False, True, True, True),
    Setting("the recommended policy", recommended_policy, False, False, False, True),
    Setting("/proc with hidepid=invisible", stock, True, True, True, False),
]


def check(setting: Setting, args: argparse.Namespace, secrets: dict[str, Secrets]) -> list[str]:
    """The setting's problems: where what OTHER_USER learnt differs from what it should."""
    problems: list[str] = []
    cups = PrivateCups(args.filter.resolve(), args.keep)
    try:
        conf = cups.root / "etc/cupsd.conf"
        policy = setting.policy(stock_policy(), recommended_lines(args.advice))
        conf.write_text(conf.read_text().replace(stock_policy(), policy))
        cups.start()
        observers = {"as itself": OtherUser(cups), "under root's name": OtherUser(cups, claim="root")}
        document = cups.root / "held.ps"
        document.write_bytes(HELD_JOB)
        outputs, jobs = {}, {}
        for road, options in ROADS.items():
            outputs[road] = cups.add_queue(road, args.ppd.resolve(), gated=True)
            jobs[road] = cups.submit(road, document, f"{road} job", options, raw_postscript=False)
        ids = set(jobs.values())
        wait_until(lambda: ids <= filters_running(cups.root / "serverbin/filter/OVVezel4Filter"),
                   30, "the filters of the held jobs running")
        seen = {who: observer.look(ids, sampling_rounds=20 if who == "as itself" else 0)
                for who, observer in observers.items()}
        for output in outputs.values():
            cups.open_gate(output)
        states = cups.wait_for(ids)
        problems += [f"the {road} job ended {states[job]}" for road, job in jobs.items()
                     if states[job] != "completed"]
        for (who, observer), expected in zip(observers.items(),
                                             (setting.others_read, setting.spoofed_read)):
            live = secrets["typed"].found_in(seen[who].answers)
            history = secrets["typed"].found_in({"from history": observer.ipp("job", job_id=str(jobs["typed"]))})
            if bool(live) != expected or bool(history) != expected:
                problems.append(f"{OTHER_USER} {who} {'did not read' if expected else 'read'} "
                                f"OVSecurePassword over IPP (live: {live[:2]}, history: {history[:2]})")
            problems += [f"{OTHER_USER} {who}: {found}" for found in secrets["pin"].found_in(seen[who].answers)]
        owner = subprocess.run(["ipptool", "-tv", "-d", "claim=root", "-d", f"job_id={jobs['typed']}",
                                cups.uri(), str(observers["as itself"].folder / "job.test")],
                               capture_output=True, text=True, timeout=30).stdout
        if f"OVSecurePassword (nameWithoutLanguage) = Custom.{TYPED_PASSWORD}" not in owner:
            problems.append("the owner does not read his own job's OVSecurePassword")
        listing = seen["as itself"].answers[f"lpstat -U {OTHER_USER} -l -o"]
        if not all(f"{road}-{job} ".encode() in listing for road, job in jobs.items()):
            problems.append(f"{OTHER_USER}'s lpstat does not list the jobs: {listing[:300]!r}")
        problems += command_line_problems(setting, seen["as itself"], jobs, secrets)
    finally:
        cups.stop()
    return problems


def command_line_problems(setting: Setting, seen: Seen, jobs: dict[str, int],
                          secrets: dict[str, Secrets]) -> list[str]:
    """Both filters of each job seen, with both passwords, or (hidepid) none at all."""
    shown = [road for road, job in jobs.items() if len(seen.command_lines(road, job)) >= 2]
    hidden = [road for road, job in jobs.items() if not seen.command_lines(road, job)]
    processes = {f"process {n}": b"\0".join(fields) for n, (_, fields) in enumerate(seen.processes)}
    found = {road: secrets[road].found_in(processes) for road in jobs}
    if setting.command_lines:
        if len(shown) != len(jobs):
            return [f"{OTHER_USER} saw the filters of the jobs {shown} only: the sampling proves nothing"]
        return [f"the {road} job's password is not on its filters' command lines"
                for road in jobs if not found[road]]
    return ([f"{OTHER_USER} saw processes of the jobs {sorted(set(jobs) - set(hidden))}"]
            if len(hidden) != len(jobs) else []) + [f for road in jobs for f in found[road]]


def main() -> int:
    inside = "--inside-hidepid" in sys.argv  # this run is the one in namespaces of its own
    outer = [arg for arg in sys.argv if arg != "--inside-hidepid"]
    sys.argv = outer
    args = parse_paths(__doc__.splitlines()[0], [
        ("filter", "the built OVVezel4Filter"), ("ppd", "the product PPD"),
        ("codec", "the built vezel4-codec"), ("advice", "the privacy documentation")])
    if (status := unavailable()) is not None:
        return status
    started = time.monotonic()
    secrets = {"typed": Secrets(), "pin": Secrets()}
    secrets["typed"].add(args.codec, TYPED_PASSWORD)
    secrets["pin"].add(args.codec, PIN)
    failures = 0
    for setting in SETTINGS:
        if setting.hidepid == inside:
            failures += not report(setting.name, check(setting, args, secrets))
        elif setting.hidepid:
            # A /proc of its own, in a mount and PID namespace of its own: the machine's stays.
            done = subprocess.run(["unshare", "--mount", "--pid", "--fork", "--propagation", "private",
                                   "sh", "-c", f'{HIDEPID_MOUNT} && exec "$@"', "sh",
                                   sys.executable, *outer, "--inside-hidepid"],
                                  capture_output=True, text=True, timeout=120)
            print(done.stdout, end="")
            if done.returncode != 0 or not done.stdout.startswith("ok"):
                failures += 1
                if not done.stdout:
                    report(setting.name, [f"unshare ended {done.returncode}: {done.stderr[-1000:]}"])
    if inside:
        return 1 if failures else 0
    print(f"{len(SETTINGS) - failures} passed, {failures} failed, {time.monotonic() - started:.2f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
