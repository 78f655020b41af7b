#!/usr/bin/env python3
"""A secure job printed from the window of vezel4-print --gui to a private cupsd on a local socket.

The window's test program (gui_window_tests) runs on its own virtual display with the private
cupsd as its CUPS server: it checks that the printer chooser offers the product's queue and not
a queue of another printer, then opens the window on the product queue's PPD from CUPS, picks
secure print, types the identifier and the password into the Security tab with real keystrokes,
and clicks Print. While the queue holds the job, another user must learn nothing of the password
(privacy.check_held_jobs); then what the queue received is compared byte for byte with what the
rules give (dialog_e2e.compare_job).

Usage: gui_e2e.py --window-tests PATH --xvfb-run PATH --filter PATH --ppd PATH --other-ppd PATH
                  --codec PATH [--keep]
Exit status: 0 passed, 1 failed, 77 skipped (not root).
"""

from __future__ import annotations

import subprocess
import sys
import time
from pathlib import Path

from dialog_e2e import Case, compare_job
from privacy import HELD_JOB, OtherUser, Secrets, check_held_jobs, check_log
from private_cups import PrivateCups, finish, parse_paths, reference_ppd, unavailable

PASSWORD = "pa55word"
TITLE = "gui-job.ps"  # the job is named after the document

SECURE_PRINT = Case(
    "secure print from the window", TITLE, [],
    lambda keys: [b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
                  b'@PJL SET OVJOBID = "1234"\n', b'@PJL SET HOLDKEY = "' + keys[0] + b'"\n'],
    {"WaitMode": "secure"}, passwords=[PASSWORD])


def main() -> int:
    args = parse_paths(__doc__.splitlines()[0], [
        ("window-tests", "the built gui_window_tests"), ("xvfb-run", "xvfb-run"),
        ("filter", "the built OVVezel4Filter"), ("ppd", "the product PPD"),
        ("other-ppd", "another printer's PPD"), ("codec", "the built vezel4-codec")])

    if (status := unavailable()) is not None:
        return status

    started = time.monotonic()
    cups = PrivateCups(args.filter.resolve(), args.keep)
    problems: list[str] = []
    try:
        cups.start()
        other = OtherUser(cups)
        secrets = Secrets()
        secrets.add(args.codec, PASSWORD)
        queue = "vezel4gui"
        output = cups.add_queue(queue, args.ppd.resolve(), gated=True)
        cups.add_queue("otherprinter", args.other_ppd.resolve())
        document = cups.root / TITLE
        document.write_bytes(HELD_JOB)
        result = cups.root / "job-id"
        env = dict(cups.environment(), VEZEL4_E2E_QUEUE=queue, VEZEL4_E2E_DOCUMENT=str(document),
                   VEZEL4_E2E_PASSWORD=PASSWORD, VEZEL4_E2E_RESULT=str(result))
        done = subprocess.run(
            [str(args.xvfb_run), "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp",
             str(args.window_tests), "--gtest_filter=WindowThroughCups.*"],
            capture_output=True, text=True, env=env, timeout=120)
        if PASSWORD in done.stdout + done.stderr:
            problems.append("the password appears in the window test's output")
        if done.returncode != 0 or not result.exists():
            problems.append(f"the window test ended {done.returncode}:\n{done.stdout}{done.stderr}")
        else:
            job_id = int(result.read_text())
            try:
                problems += check_held_jobs(cups, other, secrets, {queue: job_id}, {queue})[0]
            finally:
                cups.open_gate(output)
            ref_ppd = cups.root / "reference.ppd"
            reference_ppd(args.ppd.resolve(), ref_ppd)
            problems += compare_job(cups, SECURE_PRINT, queue, document, job_id, output, ref_ppd,
                                    args.codec)
            problems += check_log(cups, secrets)
    finally:
        cups.stop()
    return finish(SECURE_PRINT.name, problems, started, cups)


if __name__ == "__main__":
    sys.exit(main())
