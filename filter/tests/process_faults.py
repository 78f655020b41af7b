#!/usr/bin/env python3
"""The OVVezel4Filter program under faults the spooler's pipes and disks can produce, and what it
maps for the job's names.

Usage: process_faults.py FILTER PPD

Every case runs the built program as the spooler does (five or six arguments, PPD in the
environment) and checks its exit status, its ERROR line and that it ends on its own.
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

FILTER = PPD = None
ENVELOPE = b"\x1b%-12345X@PJL JOB\n"
TRAILER = b"\x1b%-12345X@PJL EOJ\n\x1b%-12345X"
BIG_JOB = b"%!PS\n" + b"72 720 moveto (line) show\n" * 400_000  # 10 MB, far more than a pipe holds


def start(*extra, stdin=subprocess.PIPE, stdout=subprocess.PIPE):
    env = dict(os.environ, PPD=PPD)
    return subprocess.Popen([FILTER, "7", "ann", "title", "1", "", *extra], stdin=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, env=env)


class Faults(unittest.TestCase):
    def test_reader_that_goes_away_is_a_write_error(self):
        with tempfile.NamedTemporaryFile() as job:
            job.write(BIG_JOB)
            job.flush()
            proc = start(job.name, stdin=subprocess.DEVNULL)
            proc.stdout.read(100)
            proc.stdout.close()  # the backend went away
            _, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(err, b"ERROR: unable to write print data: Broken pipe\n")

    def test_full_disk_is_a_write_error(self):
        with tempfile.NamedTemporaryFile() as job, open("/dev/full", "wb") as full:
            job.write(BIG_JOB)
            job.flush()
            proc = start(job.name, stdin=subprocess.DEVNULL, stdout=full)
            _, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(err, b"ERROR: unable to write print data: No space left on device\n")

    def test_input_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as folder:
            proc = start(folder, stdin=subprocess.DEVNULL)
            out, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(out, b"")
        self.assertEqual(err, b"ERROR: unable to read print file: Is a directory\n")

    def test_input_that_cannot_be_opened(self):
        proc = start("/nonexistent/job.ps", stdin=subprocess.DEVNULL)
        out, err = proc.communicate(timeout=20)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(err, b"ERROR: unable to open print file.: No such file or directory\n")

    def test_cancel_while_waiting_for_input_closes_the_job(self):
        proc = start()
        proc.stdin.write(b"%!PS\n(first page) show showpage\n")
        proc.stdin.flush()
        time.sleep(0.3)  # the filter now waits in read() for more of the job
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=10)  # standard input is still open: no hang allowed
        self.assertEqual(proc.returncode, 1)
        self.assertTrue(out.startswith(ENVELOPE), out[:40])
        self.assertTrue(out.endswith(b"%!PS\n(first page) show showpage\n" + TRAILER), out[-80:])
        self.assertIn(b"job cancelled", err)

    def test_cancel_while_the_output_is_blocked(self):
        proc = start()

        def feed():  # more than the pipes and the filter's buffers hold
            try:
                proc.stdin.write(b"%!PS\n")
                for _ in range(64):
                    proc.stdin.write(b"x" * 65536 + b"\n")
                proc.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass

        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        time.sleep(0.5)  # nobody reads the output: the filter now blocks in write()
        proc.send_signal(signal.SIGTERM)
        deadline = time.monotonic() + 10
        while proc.poll() is None and time.monotonic() < deadline:
            proc.stdout.read1(1 << 20)
        self.assertIsNotNone(proc.poll(), "the filter did not end after SIGTERM")
        self.assertEqual(proc.returncode, 1)
        self.assertIn(b"job cancelled", proc.stderr.read())
        feeder.join(timeout=10)
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            try:
                stream.close()
            except BrokenPipeError:
                pass


class IcuLoading(unittest.TestCase):
    """ICU is mapped only for a job whose names are not ASCII (the dynamic loader's own log shows
    what it maps)."""

    def run_job(self, job_name):
        options = "com.apple.print.JobInfo.PMJobName=" + job_name
        env = dict(os.environ, PPD=PPD, LD_DEBUG="files")
        proc = subprocess.run([FILTER, "7", "ann", "title", "1", options], input=b"%!PS\nshowpage\n",
                              capture_output=True, env=env, timeout=20)
        self.assertEqual(proc.returncode, 0, proc.stderr[-400:])
        return proc.stdout, b"libicuuc" in proc.stderr

    def test_ascii_names_leave_icu_unmapped(self):
        out, icu = self.run_job("Report")
        self.assertIn(b'@PJL SET JOBNAME = "Report"\n', out)
        self.assertFalse(icu)

    def test_a_name_that_needs_normalising_maps_icu(self):
        out, icu = self.run_job("Cafe\u0301")  # e and a combining acute accent
        self.assertIn('@PJL SET JOBNAME = "Caf\u00e9"\n'.encode(), out)
        self.assertTrue(icu)


if __name__ == "__main__":
    FILTER, PPD = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
