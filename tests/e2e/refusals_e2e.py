#!/usr/bin/env python3
"""A burst of jobs from concurrent submitters, half of them refused by the filter, through a
private cupsd: every refused job's status is the filter's own message, never cupsd's generic
"Filter failed".

Each submitter runs lp one job after the other; every second job asks for secure print without
an identifier (or, in turn, for a document box without a box), which the filter refuses before
it reads the document. cupsd reads a filter's messages from a status pipe that every process of
the job writes to, and takes the exit of a filter as it comes: the refused job must still show
the line the filter wrote, as it shows when the filter runs alone.

Usage: refusals_e2e.py --filter PATH --ppd PATH [--jobs N] [--submitters N] [--cpus LIST] [--keep]
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from private_cups import ATTRIBUTES_TEST, TERMINAL_STATES, PrivateCups, finish, run, unavailable

DOCUMENT = (b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
            b"/Courier findfont 12 scalefont setfont 72 720 moveto (burst) show showpage\n%%EOF\n")
# What every second job asks for, in turn: the printer cannot be told either as asked.
REFUSED = [{"WaitMode": "secure"}, {"WaitMode": "store"}]
PRINTED = {"WaitMode": "normal"}

# Every job from job $first on, 500 of them at most (cupsd answers no more at once once their
# attributes are to be loaded).
JOBS_TEST = ATTRIBUTES_TEST.format(
    operation="Get-Jobs", names="job-id,job-state,job-printer-state-message",
    job="ATTR keyword which-jobs all\n  ATTR integer first-job-id $first\n  ATTR integer limit 500")


def own_message(filter_program: Path, ppd: Path, options: dict[str, str]) -> str:
    """The filter's message for a job with `options` when it runs alone, without "ERROR: "."""
    done = subprocess.run([str(filter_program), "1", "root", "title", "1",
                           " ".join(f"{k}={v}" for k, v in options.items())],
                          input=DOCUMENT, capture_output=True, env=dict(os.environ, PPD=str(ppd)))
    lines = done.stderr.decode().splitlines()
    if done.returncode != 1 or len(lines) != 1 or not lines[0].startswith("ERROR: "):
        raise RuntimeError(f"the filter alone does not refuse {options}: {done.returncode} {lines}")
    return lines[0].removeprefix("ERROR: ")


def statuses(cups: PrivateCups, last: int) -> dict[int, tuple[str, str]]:
    """The state and job-printer-state-message of every job up to job `last`."""
    test = cups.root / "statuses.test"
    test.write_text(JOBS_TEST)
    found: dict[int, dict[str, str]] = {}
    for first in range(1, last + 1, 500):
        answer = run("ipptool", "-tv", "-d", f"first={first}", cups.uri(), str(test),
                     text=True).stdout
        job: dict[str, str] = {}
        for line in answer.splitlines():
            match = re.match(r"\s+(job-id|job-state|job-printer-state-message) \([^)]*\) = (.*)$",
                             line)
            if not match:
                continue
            if match.group(1) == "job-id":
                job = found.setdefault(int(match.group(2)), {})
            job[match.group(1)] = match.group(2)
    return {j: (a.get("job-state", ""), a.get("job-printer-state-message", ""))
            for j, a in found.items()}


def wait_for_all(cups: PrivateCups, jobs: set[int], timeout: float) -> None:
    """Until every job of `jobs` has ended; looked at four times a second, so that the burst and
    not its watcher loads the spooler."""
    deadline = time.monotonic() + timeout
    while True:
        states = cups.jobs()
        left = [j for j in jobs if states.get(j) not in TERMINAL_STATES]
        if not left:
            return
        if time.monotonic() > deadline:
            raise RuntimeError(f"{len(left)} jobs not finished within {timeout:.0f} s")
        time.sleep(0.25)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True, type=Path, help="the built OVVezel4Filter")
    parser.add_argument("--ppd", required=True, type=Path, help="the product PPD")
    parser.add_argument("--jobs", type=int, default=200, help="jobs in the burst (half refused)")
    parser.add_argument("--submitters", type=int, default=16, help="concurrent lp runs")
    parser.add_argument("--queues", type=int, default=4,
                        help="queues the jobs are spread over (each filters one job at a time)")
    parser.add_argument("--cpus", help="the processors cupsd and its jobs are held to (taskset)")
    parser.add_argument("--keep", action="store_true", help="keep the spooler's folder")
    args = parser.parse_args()
    if (status := unavailable()) is not None:
        return status

    started = time.monotonic()
    ppd = args.ppd.resolve()
    expected = [own_message(args.filter, ppd, options) for options in REFUSED]
    cups = PrivateCups(args.filter.resolve(), args.keep)
    problems: list[str] = []
    refused: dict[int, str] = {}
    printed: set[int] = set()
    try:
        # Refused jobs stay (processing-stopped) and count against MaxJobs (500 by default).
        with (cups.root / "etc/cupsd.conf").open("a") as conf:
            conf.write("MaxJobs 0\n")
        cups.start()
        if args.cpus:
            run("taskset", "-a", "-p", "-c", args.cpus, str(cups.process.pid))
        for queue in range(args.queues):
            cups.add_queue(f"burst{queue}", ppd)
        document = cups.root / "burst.ps"
        document.write_bytes(DOCUMENT)

        def submit(number: int) -> tuple[int, int]:
            options = REFUSED[number // 2 % len(REFUSED)] if number % 2 else PRINTED
            return number, cups.submit(f"burst{number // 2 % args.queues}", document,
                                       f"burst {number}", options, raw_postscript=False)

        with ThreadPoolExecutor(args.submitters) as pool:
            for number, job in pool.map(submit, range(args.jobs)):
                if number % 2:
                    refused[job] = expected[number // 2 % len(REFUSED)]
                else:
                    printed.add(job)
        wait_for_all(cups, set(refused) | printed, timeout=60 + args.jobs * 0.2)
        seen = statuses(cups, max(refused.keys() | printed))
        generic = 0
        for job, message in sorted(refused.items()):
            state, status = seen.get(job, ("", ""))
            if state != "processing-stopped" or status != message:
                generic += status == "Filter failed"
                problems.append(f"refused job {job}: {state}, {status!r}, not {message!r}")
        problems += [f"job {job} ended {seen.get(job, ('?',))[0]}" for job in sorted(printed)
                     if seen.get(job, ("",))[0] != "completed"]
        print(f"{len(refused) + len(printed)} jobs from {args.submitters} submitters to "
              f"{args.queues} queues"
              + (f" (cupsd on processors {args.cpus})" if args.cpus else "")
              + f": {len(refused)} refused, {generic} of them \"Filter failed\", "
              f"{len(problems)} problems")
    finally:
        cups.stop()
    return finish(f"every refused job of a burst shows its own message ({len(refused)} refused)",
                  problems[:20], started, cups)


if __name__ == "__main__":
    sys.exit(main())
